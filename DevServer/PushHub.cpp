/*
 * Queues pushes in the store and lets a device wait for its own by asking the store again at short
 * intervals. The store is the only link between the two sides, so the token text must match
 * exactly, which normalizing ensures.
 */
#include "DevServer/PushHub.h"

#include <cctype>
#include <chrono>

namespace veltrane::devserver {

namespace {

    // How often a waiting long-poll looks for a push that another process queued.
    constexpr std::chrono::milliseconds kPollInterval(100);
    // Counts hex digits, two to a byte, so a token may be up to 128 bytes long.
    constexpr size_t kMaximumTokenDigits = 256;

} // namespace

std::int64_t PushHub::addNotificationAndPush(ServerStore& store, const NotificationEntry& entry)
{
    // The notice is stored first because the payload carries its id.
    std::int64_t id = store.addNotification(entry);
    auto payload = PlistValue(
        PlistDictionary {
            { "aps", PlistValue(PlistDictionary { { "alert", entry.title }, { "badge", 1 }, { "sound", "default" } }) },
            { "notificationId", std::to_string(id) },
        })
                       .toXml();
    for (const auto& token : store.pushTokens())
        store.queuePush(token, payload);
    return id;
}

// Looks in the store before checking the time, so even a timeout of zero delivers a push that is
// already queued.
std::optional<std::string> PushHub::wait(const std::string& token, double timeoutSeconds)
{
    auto deadline = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(timeoutSeconds));
    while (true) {
        if (auto push = _store.takePush(token))
            return push;
        auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return std::nullopt;
        // Never sleeps past the deadline: 250 ms is waited as 100, 100 and 50.
        auto step = std::min<std::chrono::steady_clock::duration>(left, kPollInterval);
        // A true result means shutdown, and the wait ends early with nothing.
        if (_shutdown.waitFor(step))
            return std::nullopt;
    }
}

std::optional<std::string> PushHub::normalizeToken(const std::string& text)
{
    std::string digits;
    for (char character : text) {
        if (character == '<' || character == '>' || character == ' ' || character == '\n' || character == '\r'
            || character == '\t')
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(character)))
            return std::nullopt;
        digits += static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    }
    // An odd count would leave half a byte, so it is refused along with empty text.
    if (digits.empty() || digits.size() % 2 != 0 || digits.size() > kMaximumTokenDigits)
        return std::nullopt;
    return digits;
}

} // namespace veltrane::devserver
