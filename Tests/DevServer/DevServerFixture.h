#pragma once

#include "Platform/HttpClient.h"
#include "Platform/PlistValue.h"
#include "Support/DevServerProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace veltrane::testsupport {

// A temporary data directory that goes away with the test suite.
class TemporaryDirectory {
public:
    TemporaryDirectory()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltrane-devserver-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        _path = pattern;
    }
    ~TemporaryDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
};

// One running server shared by a test suite (starting one seeds 6000 persons).
struct RunningDevServer {
    explicit RunningDevServer(const std::vector<std::string>& extraArgs = {})
    {
        process.start(data.path() / "server", extraArgs);
    }
    // The admin routes get the admin token; a test of the refusal uses process.baseUrl().
    std::string url(const std::string& pathAndQuery) const
    {
        return pathAndQuery.starts_with("/devserver/") ? process.adminUrl(pathAndQuery)
                                                       : process.baseUrl() + pathAndQuery;
    }

    TemporaryDirectory data;
    DevServerProcess process;
};

inline std::optional<PlistValue> plistOf(const HttpResult& result)
{
    if (!result.succeeded())
        return std::nullopt;
    return PlistValue::parse(result.response->body);
}

inline long statusOf(const HttpResult& result)
{
    return result.succeeded() ? result.response->status : -1;
}

} // namespace veltrane::testsupport
