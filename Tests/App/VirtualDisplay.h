#pragma once

#include <string>

namespace veltrane::testsupport {

// An Xvfb server of the test's own on a display number it picks itself (-displayfd), stopped when
// this object goes away.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    static bool isAvailable();
    bool isRunning() const { return !_display.empty(); }
    // ":5"
    const std::string& display() const { return _display; }

private:
    int _pid = -1;
    std::string _display;
};

} // namespace veltrane::testsupport
