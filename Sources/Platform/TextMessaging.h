#pragma once

#include <optional>

namespace veltrane {

// Whether the handset can send text messages, as the message composer asks before it is offered.
// A phone can, a tablet cannot; the host may say otherwise (setCanSendText, or
// VELTRANE_CAN_SEND_TEXT=0/1 in the environment).
class TextMessaging {
public:
    static bool canSendText();
    // Nothing: back to the environment's or the screen's answer.
    static void setCanSendText(std::optional<bool> can);

    // Screens at least this wide are tablets.
    static constexpr double tabletWidth = 768;
};

} // namespace veltrane
