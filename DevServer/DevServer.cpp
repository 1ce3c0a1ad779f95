#include "DevServer/DevServer.h"

#include "DevServer/AddressBookRoutes.h"
#include "DevServer/AdminSecret.h"
#include "DevServer/BrowserPages.h"
#include "DevServer/DemoSeeder.h"
#include "DevServer/ElasticThreadPool.h"
#include "DevServer/ManagementRoutes.h"
#include "DevServer/ReleasedMemory.h"
#include "DevServer/SelfSignedCertificate.h"
#include "DevServer/ServiceRoutes.h"

#include "Platform/OwnerOnly.h"

#include <httplib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <pthread.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace veltrane::devserver {

namespace {

    // A connection holds its worker for as long as it is kept alive, and a handset keeps two: its push
    // long-poll and its requests. Up to 512 serve a few hundred handsets at once without queueing (with
    // 96, 200 handsets saw a p99 of 11 s); when the crowd has gone the workers past the machine's
    // processors leave again.
    constexpr size_t kMaximumWorkerThreads = 512;
    constexpr std::chrono::seconds kIdleWorkerTimeout { 5 };
    constexpr int kListenBacklog = 256;

    struct Listener {
        const char* name;
        const char* scheme;
        const char* purpose;
        std::unique_ptr<httplib::Server> server;
        int requestedPort = 0;
        int port = 0;
        std::thread thread;
        // The listening socket, seen by the socket-options hook, to widen its backlog after bind.
        std::shared_ptr<socket_t> socket = std::make_shared<socket_t>(INVALID_SOCKET);
    };

    std::string queryOf(const httplib::Request& request)
    {
        auto mark = request.target.find('?');
        return mark == std::string::npos ? std::string() : request.target.substr(mark + 1);
    }

    // The address-book upload (a backup, an id map) is the one request that may carry a whole book.
    constexpr const char* kAddressBookPath = "/zefa/resource/addressbook";

    // Refuses a body past its endpoint's limit before it is read. A body without a declared length
    // (chunked) is taken only by the address-book upload, whose route counts it while reading.
    httplib::Server::HandlerResponse refuseOversizedBody(
        const httplib::Request& request, httplib::Response& response, const DevServerOptions& options)
    {
        if (request.path.starts_with("/devserver/") && !AdminSecret::isPresented(request, options.adminToken)) {
            Router::refuse(response, 401, "the /devserver/ routes need the admin token (printed at start)");
            return httplib::Server::HandlerResponse::Handled;
        }
        bool addressBook = request.path == kAddressBookPath;
        size_t limit = addressBook ? options.maximumBackupBodyBytes : options.maximumBodyBytes;
        bool declared = request.has_header("Content-Length");
        if (!declared && !addressBook && request.has_header("Transfer-Encoding")) {
            Router::refuse(response, 400, "a body of unknown length is taken only by the address-book upload");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (declared && request.get_header_value<uint64_t>("Content-Length") > limit) {
            // The body is left unread, so this connection cannot carry another request.
            response.set_header("Connection", "close");
            Router::refuse(response, 400, "request body too large");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    }

    void configure(Listener& listener, ServerStore& store, const DevServerOptions& options)
    {
        auto& server = *listener.server;
        // SO_REUSEADDR only: httplib's default SO_REUSEPORT would let a second server share the port.
        server.set_socket_options([seen = listener.socket](socket_t socket) {
            int on = 1;
            ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            *seen = socket;
        });
        server.new_task_queue = [] {
            return new ElasticThreadPool(
                ElasticThreadPool::coreThreadsForMachine(), kMaximumWorkerThreads, kIdleWorkerTimeout);
        };
        server.set_keep_alive_timeout(2);
        server.set_payload_max_length(std::max(options.maximumBodyBytes, options.maximumBackupBodyBytes));
        server.set_pre_routing_handler([&options](const httplib::Request& request, httplib::Response& response) {
            return refuseOversizedBody(request, response, options);
        });
        server.set_error_handler(
            httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& response) {
                // A body past the limit is malformed input like any other: a 400 with a plain reason.
                if (response.status == 413) {
                    Router::refuse(response, 400, "request body too large");
                    return httplib::Server::HandlerResponse::Handled;
                }
                if (response.body.empty() && response.status == 404) {
                    Router::refuse(response, 404, "not found");
                    return httplib::Server::HandlerResponse::Handled;
                }
                return httplib::Server::HandlerResponse::Unhandled;
            }));
        const char* name = listener.name;
        // Logged before the answer is written, so a client that has its answer finds its request logged.
        server.set_post_routing_handler([&store, name](const httplib::Request& request, httplib::Response& response) {
            // Reading the log must not grow it.
            if (request.path.rfind("/devserver/", 0) == 0)
                return;
            try {
                store.logRequest({ 0, {}, name, request.method, request.path, queryOf(request),
                    static_cast<std::int64_t>(request.body.size()), response.status });
            } catch (const SqliteError& error) {
                std::fprintf(stderr, "veltrane-devserver: request log: %s\n", error.what());
            }
        });
    }

    bool bindListener(Listener& listener, const std::string& host)
    {
        auto& server = *listener.server;
        if (listener.requestedPort == 0) {
            listener.port = server.bind_to_any_port(host.c_str());
            return listener.port > 0;
        }
        listener.port = listener.requestedPort;
        return server.bind_to_port(host.c_str(), listener.requestedPort);
    }

    // httplib listens with a backlog of 5: a burst of new connections overflows it and waits for SYN
    // retransmission (a second). Listening again on the bound socket only widens the queue.
    void widenBacklog(const Listener& listener)
    {
        if (*listener.socket != INVALID_SOCKET)
            ::listen(*listener.socket, kListenBacklog);
    }

    std::string hostForAddress(const std::string& host)
    {
        return host.find(':') != std::string::npos ? "[" + host + "]" : host;
    }

} // namespace

std::filesystem::path DevServer::defaultDataDirectory()
{
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && *dataHome)
        return std::filesystem::path(dataHome) / "veltrane-devserver";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "veltrane-devserver";
    return std::filesystem::current_path() / "veltrane-devserver-data";
}

int DevServer::run()
{
    ReleasedMemory::limitArenas();
    // Every thread started below inherits this mask; the main thread takes the signals in sigwait.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    // The folder holds the admin token, the TLS key and every device's data: owner-only.
    if (!OwnerOnly::createFolders(_options.dataDirectory)) {
        std::fprintf(stderr, "error: cannot create the data folder %s (%s)\n", _options.dataDirectory.c_str(),
            std::strerror(errno));
        return 1;
    }
    std::string certificateError;
    if (!SelfSignedCertificate::ensure(_options.dataDirectory, &certificateError)) {
        std::fprintf(stderr, "error: %s\n", certificateError.c_str());
        return 1;
    }

    std::string adminError;
    auto adminToken = AdminSecret::ensure(_options.dataDirectory, _options.adminToken, &adminError);
    if (!adminToken) {
        std::fprintf(stderr, "error: %s\n", adminError.c_str());
        return 1;
    }
    _options.adminToken = *adminToken;

    std::unique_ptr<ServerStore> store;
    try {
        store = std::make_unique<ServerStore>(_options.dataDirectory);
        DemoSeeder::seedIfNeeded(*store);
    } catch (const SqliteError& failure) {
        std::fprintf(stderr, "error: the database cannot be opened (%s)\n", failure.what());
        return 1;
    }

    ShutdownLatch shutdown;
    PushHub push(*store, shutdown);
    ServerContext context { *store, push, {}, _options.pushWaitSeconds, _options.maximumBackupBodyBytes, {}, {}, {}, {},
        {} };

    auto tlsServer
        = std::make_unique<httplib::SSLServer>(SelfSignedCertificate::certificatePath(_options.dataDirectory).c_str(),
            SelfSignedCertificate::keyPath(_options.dataDirectory).c_str());
    if (!tlsServer->is_valid()) {
        std::fprintf(stderr,
            "error: the TLS certificate in %s cannot be used (delete it and start again for a new one)\n",
            _options.dataDirectory.c_str());
        return 1;
    }
    std::vector<Listener> listeners;
    listeners.push_back(
        { "http", "http", "management server", std::make_unique<httplib::Server>(), _options.port, 0, {} });
    listeners.push_back({ "https", "https", "enrollment", std::move(tlsServer), _options.tlsPort, 0, {} });
    listeners.push_back(
        { "apn", "http", "APN activation and advert", std::make_unique<httplib::Server>(), _options.apnPort, 0, {} });
    for (auto& listener : listeners) {
        configure(listener, *store, _options);
        if (!bindListener(listener, _options.host)) {
            std::fprintf(stderr,
                "error: cannot listen on %s port %d for the %s (in use? give another port, or 0 for any free one)\n",
                _options.host.c_str(), listener.requestedPort, listener.purpose);
            return 1;
        }
        widenBacklog(listener);
    }
    context.ports = { listeners[0].port, listeners[1].port, listeners[2].port };

    Router management(*listeners[0].server, _options.faults, shutdown);
    ManagementRoutes::install(management, context);
    AddressBookRoutes::install(management, context);
    BrowserPages::installSurvey(management, context);
    BrowserPages::installApplicationPages(management, context);
    ServiceRoutes::install(management, context);
    Router enrollment(*listeners[1].server, _options.faults, shutdown);
    BrowserPages::installEnrollment(enrollment, context);
    Router apn(*listeners[2].server, _options.faults, shutdown);
    BrowserPages::installApnPages(apn, context);

    for (auto& listener : listeners)
        listener.thread = std::thread([&listener] { listener.server->listen_after_bind(); });
    // A stop() before the accept loop runs would be lost, so the ready line waits for all three.
    for (auto& listener : listeners)
        while (!listener.server->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));

    std::printf("veltrane-devserver: data in %s\n", _options.dataDirectory.c_str());
    for (const auto& listener : listeners)
        std::printf("listening on %s://%s:%d (%s)\n", listener.scheme, hostForAddress(_options.host).c_str(),
            listener.port, listener.purpose);
    std::printf("demo activation code: %s\n", DemoSeeder::demoActivationCode);
    std::printf("admin token (for /devserver/…): %s\n", _options.adminToken.c_str());
    std::printf(
        "veltrane-devserver ready http=%d tls=%d apn=%d\n", listeners[0].port, listeners[1].port, listeners[2].port);
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);

    // Wake long waits first so the listeners' workers can finish, then stop accepting.
    shutdown.trigger();
    for (auto& listener : listeners)
        listener.server->stop();
    for (auto& listener : listeners)
        if (listener.thread.joinable())
            listener.thread.join();
    listeners.clear();
    store.reset();
    std::printf("veltrane-devserver stopped (%s)\n", received == SIGINT ? "SIGINT" : "SIGTERM");
    std::fflush(stdout);
    return 0;
}

} // namespace veltrane::devserver
