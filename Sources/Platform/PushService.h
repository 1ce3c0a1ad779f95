#pragma once

#include "Platform/HttpCancellation.h"
#include "Platform/PlistDictionary.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace veltrane {

class RetryBackoff;

// The platform's push service on this machine: registration answers with the device's kept token,
// then a long-poll on the management server's push channel ("/push/wait?token=…&udid=…") brings each
// push. The exchanges run on the service's own thread; the token and every arrival are handed to
// the main run loop. A lost server is tried again with a growing wait, and found again after it
// restarts; a device that has not joined yet waits until it has a server address.
class PushService {
public:
    struct Handlers {
        std::function<void(const std::vector<std::uint8_t>& token)> didRegister;
        std::function<void(const std::string& description)> didFailToRegister;
        std::function<void(const PlistDictionary& payload)> didReceive;
    };
    struct Options {
        double pollTimeoutSeconds = 90; // longer than any wait the server holds a poll for
        double firstRetrySeconds = 0.5;
        double retryCeilingSeconds = 30;
        double unjoinedRecheckSeconds = 2; // how often a device without a server looks again
        double minimumPollSpacingSeconds = 1; // a server answering empty polls at once is not hammered
        // The push channel is this system's own addition to the management interface: a server
        // that answers it 404, 405 or 501 has none, and is asked again only this much later.
        double noChannelRetrySeconds = 3600;
    };
    // The management server's base address ("http://host:port"), asked from the service's thread
    // before each poll, so a join made while the app runs is followed.
    using ServerAddress = std::function<std::optional<std::string>()>;

    PushService(std::filesystem::path tokenFile, ServerAddress serverAddress, Handlers handlers);
    PushService(std::filesystem::path tokenFile, ServerAddress serverAddress, Handlers handlers, Options options);
    ~PushService();
    PushService(const PushService&) = delete;
    PushService& operator=(const PushService&) = delete;

    // Registers (the kept token is handed over on every start) and listens. Main thread.
    void start();
    // Ends the poll at once and waits for the thread; nothing is handed over afterwards. Main thread.
    void stop();
    bool isRunning() const { return _thread.joinable(); }

    // Polls answered so far, pushes or not (a measure of the channel's life for tests and logs).
    unsigned long long completedPolls() const { return _completedPolls.load(); }

    // The long-poll names the device as well as the token: the server hands a push only to the
    // device that registered the token.
    static std::string waitAddress(
        const std::string& server, const std::vector<std::uint8_t>& token, const std::string& deviceIdentifier);
    // Whether an answer's status says the server has no push channel at all.
    static bool meansNoChannel(long status) { return status == 404 || status == 405 || status == 501; }

private:
    void run();
    bool listen(const std::vector<std::uint8_t>& token, RetryBackoff& backoff);
    void handPayload(const std::string& body);
    // Waits on the wall clock, woken early by stop(); returns false once stopping.
    bool pause(double seconds);
    void postToMain(std::function<void()> action);

    std::filesystem::path _tokenFile;
    ServerAddress _serverAddress;
    Handlers _handlers;
    Options _options;
    std::shared_ptr<bool> _handing; // main thread: cleared by stop() so late posts do nothing
    std::mutex _lock;
    std::condition_variable _wake;
    bool _stopping = false;
    std::unique_ptr<HttpCancellation> _cancellation;
    std::atomic<unsigned long long> _completedPolls { 0 };
    bool _noChannelLogged = false; // the service's thread only
    std::thread _thread;
};

} // namespace veltrane
