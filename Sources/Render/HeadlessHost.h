#pragma once

#include "Render/HostBase.h"

namespace veltrane::render {

// The app with no window: touches and text go straight to the Kit window, time passes on the
// run loop's clock (virtual or real), pictures are drawn when a script asks for one.
class HeadlessHost final : public HostBase {
public:
    using HostBase::HostBase;

    void pump(double seconds) override;
    void tap(kit::Point point) override;
    void drag(kit::Point from, kit::Point to, double seconds) override;
    void typeText(const std::string& text) override;
    void pressKey(const std::string& key) override;

    // A touch's press lasts this long, so that controls see a real press.
    static constexpr double tapSeconds = 0.05;
    static constexpr double channelPollSeconds = 0.05;
};

} // namespace veltrane::render
