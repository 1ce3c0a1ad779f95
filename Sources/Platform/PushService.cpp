/*
 * Keeps a long-polling HTTP request open on a worker thread and hands what arrives to the main run
 * loop. The worker loads or creates the token, reports it, then repeats poll and pause until told
 * to stop. Handlers run on the main loop, but the server address callback runs on the worker and
 * must tolerate that. Stopping raises a flag under the lock, cancels the request, wakes any pause
 * and joins the thread; a separate shared flag then silences actions still queued on the main
 * loop.
 */
#include "Platform/PushService.h"

#include "Platform/DeviceIdentity.h"
#include "Platform/HttpClient.h"
#include "Platform/Log.h"
#include "Platform/PlistValue.h"
#include "Platform/PushToken.h"
#include "Platform/RetryBackoff.h"
#include "Platform/RunLoop.h"

#include <chrono>
#include <curl/curl.h>

namespace veltrane {

PushService::PushService(std::filesystem::path tokenFile, ServerAddress serverAddress, Handlers handlers)
    : PushService(std::move(tokenFile), std::move(serverAddress), std::move(handlers), Options())
{
}

PushService::PushService(
    std::filesystem::path tokenFile, ServerAddress serverAddress, Handlers handlers, Options options)
    : _tokenFile(std::move(tokenFile))
    , _serverAddress(std::move(serverAddress))
    , _handlers(std::move(handlers))
    , _options(options)
{
}

PushService::~PushService()
{
    stop();
}

void PushService::start()
{
    // A worker that ended by itself, as it does without a token, is still joinable. Calling start
    // again then does nothing until stop has been called.
    if (_thread.joinable())
        return;
    {
        std::lock_guard guard(_lock);
        _stopping = false;
        // A cancelled object would end the first poll of a restarted service, so each start makes
        // a new one.
        _cancellation = std::make_unique<HttpCancellation>();
    }
    // Set before the thread exists, because the worker copies this pointer whenever it posts.
    // Actions from an earlier run keep their old flag, which stays false after a restart.
    _handing = std::make_shared<bool>(true);
    _thread = std::thread([this] { run(); });
}

void PushService::stop()
{
    if (!_thread.joinable())
        return;
    {
        std::lock_guard guard(_lock);
        _stopping = true;
        _cancellation->cancel();
    }
    _wake.notify_all();
    _thread.join();
    // After the join nothing more can be posted, so this covers what is already queued. The flag
    // is a plain bool read on the main loop, so stop has to be called on that thread too.
    if (_handing)
        *_handing = false;
}

std::string PushService::waitAddress(
    const std::string& server, const std::vector<std::uint8_t>& token, const std::string& deviceIdentifier)
{
    return server + "/push/wait?token=" + PushToken::hex(token) + "&udid=" + deviceIdentifier;
}

void PushService::postToMain(std::function<void()> action)
{
    // The lambda owns a share of the flag and can read it after the service is gone. The action,
    // which uses the service through its captured pointer, runs only if the flag is still true.
    RunLoop::main().post([handing = _handing, action = std::move(action)] {
        if (*handing)
            action();
    });
}

void PushService::run()
{
    auto token = PushToken::loadOrCreate(_tokenFile);
    if (!token) {
        // Without a token there is nothing to poll with, so the thread reports the failure and
        // ends without retrying.
        postToMain([this] {
            if (_handlers.didFailToRegister)
                _handlers.didFailToRegister("no push token could be kept in " + _tokenFile.string());
        });
        return;
    }
    postToMain([this, token = *token] {
        if (_handlers.didRegister)
            _handlers.didRegister(token);
    });
    RetryBackoff backoff(_options.firstRetrySeconds, _options.retryCeilingSeconds);
    while (listen(*token, backoff)) { }
}

// One poll and the wait after it; false once stopping.
bool PushService::listen(const std::vector<std::uint8_t>& token, RetryBackoff& backoff)
{
    // Asked anew for each poll, so a changed address takes effect with the next request.
    auto server = _serverAddress ? _serverAddress() : std::nullopt;
    if (!server || server->empty())
        return pause(_options.unjoinedRecheckSeconds);

    auto started = std::chrono::steady_clock::now();
    HttpRequest request { "GET", waitAddress(*server, token, DeviceIdentity::uniqueIdentifier()), {},
        _options.pollTimeoutSeconds, {} };
    HttpResult result = HttpClient::send(request, *_cancellation);
    // Tested before the result is examined, or a request ended by stop would be logged as a lost
    // channel.
    if (_cancellation->isCancelled())
        return false;
    if (result.succeeded() && meansNoChannel(result.response->status)) {
        if (!_noChannelLogged)
            Log::info("push: the server has no push channel (HTTP " + std::to_string(result.response->status)
                + "); asking again in " + std::to_string(static_cast<long>(_options.noChannelRetrySeconds)) + " s");
        _noChannelLogged = true;
        // A server without the channel is not treated as a failure: the backoff is left alone and
        // the fixed delay applies.
        return pause(_options.noChannelRetrySeconds);
    }
    _noChannelLogged = false;
    // A timeout is the ordinary end of a long poll with nothing to deliver, so it counts as a
    // completed poll.
    bool timedOut = result.error && result.error->code == CURLE_OPERATION_TIMEDOUT;
    if (!timedOut && (!result.succeeded() || result.response->status != 200)) {
        if (backoff.failures() == 0)
            Log::info("push: channel lost ("
                + (result.error ? result.error->description : "HTTP " + std::to_string(result.response->status))
                + "), trying again");
        return pause(backoff.nextDelay());
    }
    if (backoff.failures() > 0)
        Log::info("push: channel back");
    backoff.succeeded();
    ++_completedPolls;
    if (result.succeeded() && !result.response->body.empty()) {
        handPayload(result.response->body);
        // Polls again at once, since more may be waiting. A stop in the meantime is noticed after
        // the next send.
        return true;
    }
    double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Keeps a server that answers empty right away from being asked in a tight loop. With a
    // spacing of 5 seconds, an answer after 2 leads to a pause of 3.
    return spent >= _options.minimumPollSpacingSeconds || pause(_options.minimumPollSpacingSeconds - spent);
}

void PushService::handPayload(const std::string& body)
{
    // Parsing happens on the worker, and the posted action carries its own copy of the dictionary.
    // A body that cannot be read is dropped without counting against the channel.
    auto payload = PlistValue::parse(body);
    if (!payload || !payload->isDictionary()) {
        Log::warning("push: an unreadable push was dropped");
        return;
    }
    postToMain([this, dictionary = payload->dictionary()] {
        if (_handlers.didReceive)
            _handlers.didReceive(dictionary);
    });
}

bool PushService::pause(double seconds)
{
    std::unique_lock guard(_lock);
    // The condition is tested before sleeping, so a stop that came first is not missed. The result
    // tells the caller whether to go on.
    _wake.wait_for(guard, std::chrono::duration<double>(seconds), [this] { return _stopping; });
    return !_stopping;
}

} // namespace veltrane
