#include "APNSwitch/ProfileServer.h"

#include <httplib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrane {

namespace {

    // Reads a regular file without following a symbolic link, so a link planted in the documents
    // directory cannot hand out a file from elsewhere.
    std::optional<std::string> readRegularFile(const std::filesystem::path& path)
    {
        int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor < 0)
            return std::nullopt;
        struct stat status { };
        std::optional<std::string> contents;
        if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
            std::string bytes;
            char buffer[16384];
            ssize_t count;
            while ((count = ::read(descriptor, buffer, sizeof buffer)) > 0 || (count < 0 && errno == EINTR))
                if (count > 0)
                    bytes.append(buffer, static_cast<std::size_t>(count));
            if (count == 0)
                contents = std::move(bytes);
        }
        ::close(descriptor);
        return contents;
    }

    std::chrono::steady_clock::time_point deadlineAfter(double seconds)
    {
        auto span = std::chrono::duration<double>(std::clamp(seconds, 0.0, 365.0 * 24 * 3600));
        return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(span);
    }

} // namespace

ProfileServer::ProfileServer(std::filesystem::path documentRoot, int port)
    : _documentRoot(std::move(documentRoot))
    , _port(port)
    , _server(std::make_unique<httplib::Server>())
{
}

ProfileServer::~ProfileServer()
{
    stop();
}

bool ProfileServer::isServableName(std::string_view name)
{
    constexpr std::string_view extension = ".mobileconfig";
    return name.size() > extension.size() && name.ends_with(extension) && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

std::optional<std::string> ProfileServer::start(double lifetimeSeconds)
{
    // Only SO_REUSEADDR: the library's default also shares the port, which would let a second server
    // bind a taken port silently.
    _server->set_socket_options([](socket_t socket) {
        int on = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    });
    _server->Get(
        R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) { answer(request, response); });
    errno = 0;
    if (!_server->bind_to_port("127.0.0.1", _port)) {
        int bindError = errno;
        return "could not listen on 127.0.0.1:" + std::to_string(_port)
            + (bindError ? std::string(" (") + std::strerror(bindError) + ")" : std::string());
    }
    _deadline = deadlineAfter(lifetimeSeconds);
    _thread = std::thread([this] {
        _announcer.announce("Dravix " + std::to_string(_port), serviceType, _port);
        _server->listen_after_bind();
        _listenReturned = true;
    });
    _watcher = std::thread([this] { watch(); });
    return std::nullopt;
}

void ProfileServer::serve(const std::string& fileName, double lifetimeSeconds)
{
    std::lock_guard guard(_lock);
    _servedName = fileName;
    _deadline = deadlineAfter(lifetimeSeconds);
    _changed.notify_all();
}

bool ProfileServer::isServing() const
{
    std::lock_guard guard(_lock);
    return _thread.joinable() && !_finished;
}

void ProfileServer::watch()
{
    std::unique_lock guard(_lock);
    while (!_finished && std::chrono::steady_clock::now() < _deadline)
        _changed.wait_until(guard, _deadline);
    _finished = true;
    guard.unlock();
    // listen_after_bind() may not have reached its accept loop yet; stop() before it would be lost.
    while (!_server->is_running() && !_listenReturned)
        std::this_thread::yield();
    _server->stop();
}

void ProfileServer::stop()
{
    if (_watcher.joinable()) {
        {
            std::lock_guard guard(_lock);
            _finished = true;
            _changed.notify_all();
        }
        _watcher.join();
    }
    if (_thread.joinable()) {
        // listen_after_bind() may not have reached its accept loop yet; stop() before it would be lost.
        while (!_server->is_running() && !_listenReturned)
            std::this_thread::yield();
        _server->stop();
        _thread.join();
    }
}

void ProfileServer::answer(const httplib::Request& request, httplib::Response& response)
{
    std::string_view name(request.path);
    if (name.starts_with('/'))
        name.remove_prefix(1);
    std::unique_lock guard(_lock);
    std::optional<std::string> contents;
    if (!_finished && isServableName(name) && name == _servedName)
        contents = readRegularFile(_documentRoot / std::string(name));
    if (!contents) {
        // A short body so that the browser shows a page rather than a blank tab.
        response.status = 404;
        response.set_content("404 Not Found", "text/plain");
        return;
    }
    response.set_content(std::move(*contents), profileContentType);
    // Handed over: nobody else gets it from this server.
    _finished = true;
    _changed.notify_all();
}

} // namespace veltrane
