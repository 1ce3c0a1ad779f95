#include "Platform/TransportFailure.h"

#include "Platform/Log.h"
#include "Platform/NetworkInfo.h"

#include <curl/curl.h>

namespace veltrane {

const char* TransportFailure::sentenceFor(long code)
{
    switch (static_cast<CURLcode>(code)) {
    case CURLE_COULDNT_CONNECT:
        return refused;
    case CURLE_OPERATION_TIMEDOUT:
        return timedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return hostNotFound;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
        return insecure;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return interrupted;
    case CURLE_ABORTED_BY_CALLBACK:
        return cancelled;
    default:
        return other;
    }
}

namespace {

    // A server on this machine is reached without any network.
    bool isLoopback(const std::string& url)
    {
        auto start = url.find("://");
        std::string rest = start == std::string::npos ? url : url.substr(start + 3);
        for (const char* host : { "127.", "localhost", "[::1]" })
            if (rest.starts_with(host))
                return true;
        return false;
    }

} // namespace

Error TransportFailure::fromCurl(long code, const std::string& libraryText, const std::string& url)
{
    const char* sentence = sentenceFor(code);
    std::string line = "exchange with " + url + " failed (" + std::to_string(code) + "): " + libraryText;
    // An exchange the app called off itself (a long poll ended, a screen gone) is no fault.
    if (sentence == cancelled)
        Log::info(line);
    else
        Log::warning(line);
    // Without any network the server's own state says nothing: the person has to get one first.
    bool connecting = sentence == refused || sentence == hostNotFound || sentence == timedOut;
    if (connecting && !isLoopback(url) && NetworkInfo::reachability() == NetworkInfo::Kind::None)
        sentence = noNetwork;
    return Error { domain, code, sentence, libraryText };
}

} // namespace veltrane
