/*
 * Settles whether texting is offered from three sources in falling order: the value set by the
 * host, the environment, then the screen width. Only the host's value is shared state, and it sits
 * behind a lock.
 */
#include "Platform/TextMessaging.h"

#include "Platform/MainScreen.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace veltrane {

namespace {

    std::mutex capabilityLock;
    std::optional<bool>& configured()
    {
        static std::optional<bool> can;
        return can;
    }

    std::optional<bool> fromEnvironment()
    {
        // Unset and empty both leave the question open; any text other than exactly "0" counts as
        // yes.
        const char* text = std::getenv("VELTRANE_CAN_SEND_TEXT");
        if (!text || !*text)
            return std::nullopt;
        return std::strcmp(text, "0") != 0;
    }

} // namespace

bool TextMessaging::canSendText()
{
    {
        std::lock_guard guard(capabilityLock);
        if (configured())
            return *configured();
    }
    if (auto stated = fromEnvironment())
        return *stated;
    // Below the limit is a phone: 767 answers true, 768 false.
    return MainScreen::boundsSize().width < tabletWidth;
}

void TextMessaging::setCanSendText(std::optional<bool> can)
{
    std::lock_guard guard(capabilityLock);
    configured() = can;
}

} // namespace veltrane
