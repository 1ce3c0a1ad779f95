/*
 * Passes launch addresses between processes as single lines over a Unix stream socket. The sending
 * side connects, writes its line and waits for "ok"; the listening side runs a thread that polls a
 * wake descriptor, the listening socket and the open senders, and queues each good line until
 * `receive` takes it. The queue is shared between threads under `_lock`, while the descriptors are
 * set before the thread starts and closed after it is joined.
 */
#include "Render/InstanceChannel.h"

#include "Platform/Log.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <utility>

namespace veltrane::render {

namespace {

    bool makeAddress(const std::filesystem::path& path, sockaddr_un& address)
    {
        std::memset(&address, 0, sizeof address);
        address.sun_family = AF_UNIX;
        std::string text = path.string();
        // The path must leave room for a closing zero byte: Linux gives `sun_path` 108 bytes, so
        // 107 is the longest accepted. The copy below leaves that zero out and relies on the
        // cleared structure.
        if (text.empty() || text.size() >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, text.c_str(), text.size());
        return true;
    }

    int connectTo(const std::filesystem::path& path)
    {
        sockaddr_un address {};
        if (!makeAddress(path, address))
            return -1;
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    // Reads until a line break, end of stream, the size limit or `timeoutMs` of silence.
    std::string readLine(int fd, int timeoutMs)
    {
        std::string text;
        char buffer[512];
        while (text.size() <= InstanceChannel::maximumAddressLength) {
            pollfd waiting { fd, POLLIN, 0 };
            // The timeout starts afresh for every chunk, so it limits silence and not the total
            // time.
            if (poll(&waiting, 1, timeoutMs) <= 0)
                break;
            ssize_t count = read(fd, buffer, sizeof buffer);
            if (count <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(count));
            if (text.find('\n') != std::string::npos)
                break;
        }
        auto end = text.find('\n');
        return end == std::string::npos ? text : text.substr(0, end);
    }

    // One connection being read: what has come so far and when it must have come whole.
    struct Sender {
        int fd = -1;
        std::string text;
        std::chrono::steady_clock::time_point deadline;
    };

    // Compares the user the kernel recorded for the peer with our own; a failed query counts as
    // another user.
    bool isSameUser(int fd)
    {
        ucred peer {};
        socklen_t length = sizeof peer;
        return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
    }

    // Refuses empty, overlong and control-character text. Bytes from 0x80 up pass, so UTF-8
    // survives; this needs the unsigned loop variable, as a signed one would make them negative
    // and below 0x20.
    bool isPlainLine(const std::string& text)
    {
        if (text.empty() || text.size() > InstanceChannel::maximumAddressLength)
            return false;
        for (unsigned char c : text)
            if (c < 0x20 || c == 0x7F)
                return false;
        return true;
    }

} // namespace

std::filesystem::path InstanceChannel::socketPathInHome(const std::filesystem::path& home)
{
    return home / "veltrane.sock";
}

bool InstanceChannel::handOver(const std::filesystem::path& socketPath, const std::string& address)
{
    // Checked before connecting, because a line break inside the address would end it early at the
    // receiver.
    if (!isPlainLine(address))
        return false;
    int fd = connectTo(socketPath);
    if (fd < 0)
        return false;
    std::string line = address + "\n";
    bool sent = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    // The reply must be exactly "ok"; silence, a closed connection or a partial write all report
    // failure.
    bool confirmed = sent && readLine(fd, 5000) == "ok";
    close(fd);
    return confirmed;
}

bool InstanceChannel::listen(const std::filesystem::path& socketPath)
{
    sockaddr_un address {};
    if (!makeAddress(socketPath, address)) {
        Log::warning("launch-address socket path too long: " + socketPath.string());
        return false;
    }
    // This probe must come before the removal below, which would otherwise unlink the socket of an
    // instance that still answers.
    if (int live = connectTo(socketPath); live >= 0) {
        close(live);
        return false;
    }
    std::error_code ignored;
    std::filesystem::remove(socketPath, ignored); // left by an instance that did not shut down
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Owner-only from the start: no window in which another user could connect.
    mode_t previous = umask(0077);
    // `bind` creates the socket file, so the mask has to be in force here; it belongs to the whole
    // process and is put back at once.
    bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    umask(previous);
    if (!bound || ::listen(fd, 8) != 0) {
        Log::warning("cannot listen for launch addresses on " + socketPath.string() + ": " + std::strerror(errno));
        close(fd);
        return false;
    }
    _wake = eventfd(0, EFD_CLOEXEC);
    if (_wake < 0) {
        close(fd);
        return false;
    }
    // Set before the thread starts, since `serve` reads these descriptors without the lock.
    _socket = fd;
    _path = socketPath;
    _reader = std::thread([this] { serve(); });
    return true;
}

std::vector<std::string> InstanceChannel::receive()
{
    std::lock_guard guard(_lock);
    return std::exchange(_received, {});
}

void InstanceChannel::serve()
{
    std::vector<Sender> senders;
    while (true) {
        // Rebuilt each round with two fixed slots in front, so the sender at index i is polled at
        // i + 2.
        std::vector<pollfd> waiting { { _wake, POLLIN, 0 }, { _socket, POLLIN, 0 } };
        if (senders.size() >= maximumSenders)
            waiting[1].events = 0; // the queue waits in the kernel until a sender is done
        auto now = std::chrono::steady_clock::now();
        int timeoutMs = -1;
        for (const auto& sender : senders) {
            waiting.push_back({ sender.fd, POLLIN, 0 });
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(sender.deadline - now).count();
            // Sleeps until the nearest deadline: with 1500 and 300 ms left the timeout is 300.
            // With no senders it stays -1 and waits without limit.
            timeoutMs = timeoutMs < 0 ? static_cast<int>(std::max<long long>(left, 0))
                                      : std::min(timeoutMs, static_cast<int>(std::max<long long>(left, 0)));
        }
        if (poll(waiting.data(), waiting.size(), timeoutMs) < 0 && errno != EINTR)
            break;
        if (waiting[0].revents)
            break;
        now = std::chrono::steady_clock::now();
        for (std::size_t index = 0; index < senders.size(); ++index) {
            Sender& sender = senders[index];
            bool whole = false; // a line break came, or the sender ended its stream
            // A line completed in the same round as its deadline is still taken, since `done` does
            // not cancel `whole`.
            bool done = now >= sender.deadline;
            if (waiting[index + 2].revents) {
                char buffer[512];
                ssize_t count = read(sender.fd, buffer, sizeof buffer);
                if (count > 0)
                    sender.text.append(buffer, static_cast<std::size_t>(count));
                // End of stream also completes a line, so a sender may close its writing side
                // instead of sending a line break.
                whole = count == 0 || sender.text.find('\n') != std::string::npos;
                done = done || whole || count < 0 || sender.text.size() > maximumAddressLength;
            }
            if (!done)
                continue;
            std::string line = sender.text.substr(0, sender.text.find('\n'));
            if (whole && isPlainLine(line)) {
                {
                    // Queued before the reply goes out, so "ok" means `receive` can already return
                    // the address.
                    std::lock_guard guard(_lock);
                    _received.push_back(line);
                }
                static const char reply[] = "ok\n";
                (void)!send(sender.fd, reply, sizeof reply - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            close(sender.fd);
            sender.fd = -1;
        }
        // Erased only after the loop, because removing a sender earlier would shift the others
        // away from their poll slots.
        std::erase_if(senders, [](const Sender& sender) { return sender.fd < 0; });
        if (!waiting[1].revents)
            continue;
        // Takes every waiting connection until the non-blocking accept has none left or the sender
        // limit is reached.
        while (senders.size() < maximumSenders) {
            int client = accept4(_socket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (client < 0)
                break;
            if (!isSameUser(client)) {
                close(client);
                continue;
            }
            senders.push_back({ client, {}, now + std::chrono::milliseconds(readDeadlineMs) });
        }
    }
    for (const auto& sender : senders)
        close(sender.fd);
}

InstanceChannel::~InstanceChannel()
{
    if (_reader.joinable()) {
        // Any nonzero write makes the eventfd readable, which ends the loop. The join must precede
        // the closes, as the thread still polls these descriptors until then.
        std::uint64_t one = 1;
        (void)!write(_wake, &one, sizeof one);
        _reader.join();
        close(_wake);
    }
    if (_socket >= 0) {
        close(_socket);
        std::error_code ignored;
        std::filesystem::remove(_path, ignored);
    }
}

} // namespace veltrane::render
