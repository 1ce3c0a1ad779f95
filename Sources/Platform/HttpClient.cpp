/*
 * Performs HTTP exchanges with libcurl and returns either a response or a transport error. Each
 * blocking send sets up its own handle, so concurrent calls share no connection state. The
 * handle's socket callbacks register descriptors with the cancellation object, which can then shut
 * them down from another thread, while a progress callback catches a cancellation between socket
 * operations. Asynchronous sends run the same blocking path on a pool of four workers and post the
 * result to the main run loop.
 */
#include "Platform/HttpClient.h"

#include "Platform/PictureFetch.h"

#include "Platform/RunLoop.h"
#include "Platform/TransportFailure.h"
#include "Platform/WorkerPool.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace veltrane {

namespace {

    constexpr std::size_t maximumResponseBytes = 256u << 20;

    // Several workers may send their first request at the same moment; call_once makes the others
    // wait until the global set-up is complete.
    void initialiseCurlOnce()
    {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    }

    struct BodyTarget {
        std::string body;
        std::size_t limit = maximumResponseBytes;
    };

    // libcurl takes a return value other than the byte count as a failed write and ends the
    // transfer. With a limit of 10 and 8 bytes held, 2 more are accepted but 3 are refused.
    std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* target)
    {
        auto* into = static_cast<BodyTarget*>(target);
        std::size_t bytes = size * count;
        if (into->body.size() + bytes > into->limit)
            return 0; // abort: a body this large is no answer the client can use
        into->body.append(data, bytes);
        return bytes;
    }

    // Called once a connection is made, before the request goes out: a peer on this machine or the
    // link is refused when the request asked so.
    int refuseLocalPeer(void*, char* primaryIp, char*, int, int)
    {
        return PictureFetch::isLocalAddress(primaryIp) ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
    }

    struct CurlDeleter {
        void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    };
    struct HeaderListDeleter {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };

    // Allocated once and not deleted, so no destructor at process exit pulls the pool from under a
    // running exchange.
    WorkerPool& asyncPool()
    {
        static WorkerPool* pool = new WorkerPool(4);
        return *pool;
    }

    // A non-zero return makes libcurl abort. This covers moments when no socket is attached, such
    // as during name lookup.
    int stopWhenCancelled(void* cancellation, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<HttpCancellation*>(cancellation)->isCancelled() ? 1 : 0;
    }

    curl_socket_t openCancellableSocket(void* cancellation, curlsocktype, curl_sockaddr* address)
    {
        int socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (socket < 0)
            return CURL_SOCKET_BAD;
        // A cancellation may arrive after the exchange began but before this socket existed. The
        // refused socket is closed here because libcurl never receives it.
        if (!static_cast<HttpCancellation*>(cancellation)->attach(socket)) {
            ::close(socket);
            return CURL_SOCKET_BAD;
        }
        return socket;
    }

    // Detached before closing: once closed, the number can be reused by another thread, and a
    // later cancel() would shut down a stranger's descriptor.
    int closeCancellableSocket(void* cancellation, curl_socket_t socket)
    {
        static_cast<HttpCancellation*>(cancellation)->detach(socket);
        return ::close(socket);
    }

} // namespace

HttpResult HttpClient::send(const HttpRequest& request)
{
    HttpCancellation never;
    return send(request, never);
}

// `cancellation` must outlive the call, as the handle's callbacks use it up to the clean-up on
// return.
HttpResult HttpClient::send(const HttpRequest& request, HttpCancellation& cancellation)
{
    initialiseCurlOnce();
    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle)
        return HttpResult { std::nullopt,
            TransportFailure::fromCurl(CURLE_FAILED_INIT, "could not create an HTTP request", request.url) };

    char errorText[CURL_ERROR_SIZE] = {};
    BodyTarget body;
    // A request can lower the ceiling but not raise it: asking for 512 MiB still gives 256 MiB.
    if (request.maximumBodyBytes > 0)
        body.limit = std::min(request.maximumBodyBytes, maximumResponseBytes);
    CURL* curl = handle.get();
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    // Keeps libcurl from using signals for time-outs, which would not suit a process with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Covers the whole exchange, redirects included. 2.5 seconds becomes 2500; a result of 0 means
    // no time limit to libcurl.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutSeconds * 1000));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is held to the same schemes, so a server cannot send the client to a file:
    // address.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Progress reporting is off by default, and stopWhenCancelled would not be called without
    // this.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, stopWhenCancelled);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &cancellation);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, openCancellableSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &cancellation);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, closeCancellableSocket);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, &cancellation);
    if (request.refuseLocalPeers)
        curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, refuseLocalPeer);

    // libcurl keeps a pointer to this list and does not copy it, so it must live until the
    // transfer is over.
    std::unique_ptr<curl_slist, HeaderListDeleter> headers;
    // Appending to a non-empty list returns the same head, so ownership is released first;
    // otherwise reset() would free the list it is about to hold.
    auto addHeader
        = [&](const std::string& line) { headers.reset(curl_slist_append(headers.release(), line.c_str())); };
    for (const auto& line : request.headers)
        addHeader(line);
    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The body is not copied either, so `request` must stay unchanged during the transfer. The
        // explicit size lets it contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        addHeader("Expect:"); // no 100-continue round trip for large bodies
        // libcurl would label every body as a form; the system's requests carry no type of their own.
        bool typed = std::any_of(request.headers.begin(), request.headers.end(),
            [](const std::string& line) { return strncasecmp(line.c_str(), "Content-Type:", 13) == 0; });
        // A header name with nothing after the colon tells libcurl to leave that header out.
        if (!typed)
            addHeader("Content-Type:");
    } else if (request.method != "GET") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    if (headers)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());

    CURLcode code = curl_easy_perform(curl);
    // HTTP error statuses do not land here: a 404 is a completed exchange and comes back as a
    // response.
    if (code != CURLE_OK) {
        // libcurl does not fill the buffer for every failure; the general text for the code stands
        // in when it is empty.
        std::string libraryText = errorText[0] ? errorText : curl_easy_strerror(code);
        return HttpResult { std::nullopt, TransportFailure::fromCurl(code, libraryText, request.url) };
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return HttpResult { HttpResponse { status, std::move(body.body) }, std::nullopt };
}

HttpResult HttpClient::get(const std::string& url, double timeoutSeconds)
{
    return send(HttpRequest { "GET", url, {}, timeoutSeconds, {} });
}

HttpResult HttpClient::post(const std::string& url, std::string body, double timeoutSeconds)
{
    return send(HttpRequest { "POST", url, std::move(body), timeoutSeconds, {} });
}

void HttpClient::sendAsync(HttpRequest request, Completion completion)
{
    asyncPool().submit([request = std::move(request), completion = std::move(completion)]() mutable {
        // Held by shared pointer so that copying the posted task does not copy the response body.
        auto result = std::make_shared<HttpResult>(send(request));
        RunLoop::main().post([result, completion = std::move(completion)] {
            if (completion)
                completion(*result);
        });
    });
}

void HttpClient::waitForAsyncIdle()
{
    asyncPool().waitIdle();
}

// The pool can be idle while completions still wait on the main run loop, so false does not mean
// they have run.
bool HttpClient::hasAsyncWork()
{
    return !asyncPool().isIdle();
}

} // namespace veltrane
