#pragma once

#include "Platform/Error.h"

#include <string>

namespace veltrane {

// A failed exchange told in the client's own words. The HTTP library's text names ports, timings
// and its own terms in English; a person needs to know what happened and what to try, so the error
// carries the Chinese sentence and the library's text goes to the log (and the error's detail).
class TransportFailure {
public:
    // The error for libcurl's `code` and its text; the line logged names `url`.
    static Error fromCurl(long code, const std::string& libraryText, const std::string& url);
    // The sentence shown for libcurl's `code` on a handset with a network.
    static const char* sentenceFor(long code);

    static constexpr const char* domain = "curl";
    static constexpr const char* refused = "无法连接服务器，请检查网络后重试";
    static constexpr const char* timedOut = "连接服务器超时，请稍后重试";
    static constexpr const char* hostNotFound = "找不到服务器，请检查服务器地址";
    static constexpr const char* insecure = "无法建立安全连接，请联系管理员";
    static constexpr const char* interrupted = "与服务器的连接中断，请稍后重试";
    static constexpr const char* noNetwork = "网络不可用，请检查网络设置";
    static constexpr const char* cancelled = "已取消";
    static constexpr const char* other = "网络错误，请稍后重试";
};

} // namespace veltrane
