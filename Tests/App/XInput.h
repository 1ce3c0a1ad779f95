#pragma once

#include <array>
#include <string>

typedef struct _XDisplay Display;

namespace veltrane::testsupport {

// A client of the test's own on an X display that drives another program's window as a person
// would: pointer moves and clicks and key presses through the XTest extension (the server makes
// them real input events), and resizes as a window manager would do them.
class XInput {
public:
    explicit XInput(const std::string& display);
    ~XInput();
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    bool isOpen() const { return _display != nullptr; }
    // Waits (bounded, a safety net) for a top-level window whose title starts with `prefix`.
    bool findWindow(const std::string& prefix);
    std::string title();
    void resize(int width, int height);
    std::array<int, 2> size();
    // In the window's own coordinates.
    void click(int x, int y);
    void pressF12();
    // Red, green and blue of one pixel of the window.
    std::array<int, 3> pixel(int x, int y);

private:
    void moveTo(int x, int y);
    void ensureWindow();

    Display* _display = nullptr;
    unsigned long _window = 0;
    std::string _prefix;
};

} // namespace veltrane::testsupport
