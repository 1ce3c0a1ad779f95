#pragma once

#include "Kit/Geometry.h"

#include <filesystem>
#include <string>

namespace veltrane::render {

// What a host can do for a script (and for a person at the window): the headless host acts on the
// window directly, the window host through its own event queue so that scripts exercise the same
// path as the mouse.
class HostActions {
public:
    virtual ~HostActions() = default;
    virtual void tap(kit::Point point) = 0;
    virtual void drag(kit::Point from, kit::Point to, double seconds) = 0;
    virtual void typeText(const std::string& text) = 0;
    virtual void pressKey(const std::string& key) = 0; // "return" or "backspace"
    virtual void wait(double seconds) = 0;
    // Runs until no animation, scroll motion or app work is pending (with a safety bound).
    virtual void waitUntilIdle() = 0;
    virtual bool writeShot(const std::filesystem::path& path) = 0;
    virtual bool writeDump(const std::filesystem::path& path) = 0;
    virtual void openUrl(const std::string& url) = 0;
    // A push from the server, its alert titled `title` (may be empty).
    virtual void receivePush(const std::string& title) = 0;
    virtual void enterBackground() = 0;
    virtual void enterForeground() = 0;
    // A position fix, as the desktop's location service would give it.
    virtual void deliverLocation(double latitude, double longitude) = 0;
};

} // namespace veltrane::render
