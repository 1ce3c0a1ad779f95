/*
 * Finds another program's top-level window by the start of its title and acts on it over a
 * separate X connection. `findWindow` comes first, because it stores the prefix with which
 * `ensureWindow` finds the window again before later operations. Input requests end in XSync, so
 * the server has processed them when the call returns, though the other program may not have
 * reacted yet. Callers check `isOpen` first, since the Xlib calls use the connection unchecked.
 */
#include "XInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

namespace veltrane::testsupport {

namespace {

    // A window that went away between a look and a request is an answer, not a reason to end the test.
    int ignoreErrors(Display*, XErrorEvent*)
    {
        return 0;
    }

} // namespace

XInput::XInput(const std::string& display)
{
    // Xlib's default handler ends the process on a protocol error; this setting holds for the
    // whole process, not for one connection.
    XSetErrorHandler(ignoreErrors);
    _display = XOpenDisplay(display.c_str());
    int event = 0, error = 0, major = 0, minor = 0;
    // Without XTest no input can be made, so the connection is given up and `isOpen` answers
    // false.
    if (_display && !XTestQueryExtension(_display, &event, &error, &major, &minor)) {
        XCloseDisplay(_display);
        _display = nullptr;
    }
}

XInput::~XInput()
{
    if (_display)
        XCloseDisplay(_display);
}

bool XInput::findWindow(const std::string& prefix)
{
    _prefix = prefix;
    _window = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(_display, DefaultRootWindow(_display), &root, &parent, &children, &count);
        for (unsigned i = 0; i < count && !_window; ++i) {
            char* name = nullptr;
            XWindowAttributes attributes;
            if (XFetchName(_display, children[i], &name) && name) {
                // `rfind` from position 0 can match only at the start of the title. Windows that
                // are not mapped yet are passed over until a later round.
                if (std::string(name).rfind(prefix, 0) == 0 && XGetWindowAttributes(_display, children[i], &attributes)
                    && attributes.map_state == IsViewable)
                    _window = children[i];
                XFree(name);
            }
        }
        if (children)
            XFree(children);
        if (_window)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // polling another process's window
    }
    return false;
}

void XInput::ensureWindow()
{
    // SDL may make its window again once (for its renderer): follow the one that is there now.
    XWindowAttributes attributes;
    XSync(_display, False);
    // The stored id is kept while the server knows it and shows it; otherwise the search may wait
    // up to 60 seconds again.
    if (!_window || !XGetWindowAttributes(_display, _window, &attributes) || attributes.map_state != IsViewable)
        findWindow(_prefix);
}

std::string XInput::title()
{
    ensureWindow();
    char* name = nullptr;
    std::string text;
    if (XFetchName(_display, _window, &name) && name) {
        text = name;
        XFree(name);
    }
    return text;
}

void XInput::resize(int width, int height)
{
    ensureWindow();
    XResizeWindow(_display, _window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(_display, False);
}

std::array<int, 2> XInput::size()
{
    ensureWindow();
    XWindowAttributes attributes;
    XGetWindowAttributes(_display, _window, &attributes);
    return { attributes.width, attributes.height };
}

void XInput::moveTo(int x, int y)
{
    ensureWindow();
    int rootX = 0, rootY = 0;
    Window child = 0;
    // XTest moves the pointer in root coordinates: with the window at (100, 50), the point (10,
    // 20) becomes (110, 70).
    XTranslateCoordinates(_display, _window, DefaultRootWindow(_display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(_display, DefaultScreen(_display), rootX, rootY, CurrentTime);
    XSync(_display, False);
}

void XInput::click(int x, int y)
{
    moveTo(x, y);
    XTestFakeButtonEvent(_display, 1, True, CurrentTime);
    // The release follows the press by 40 milliseconds.
    XTestFakeButtonEvent(_display, 1, False, 40);
    XSync(_display, False);
}

void XInput::pressF12()
{
    ensureWindow();
    // No window manager gives the focus: the test does, as one would on a click.
    XSetInputFocus(_display, _window, RevertToParent, CurrentTime);
    KeyCode key = XKeysymToKeycode(_display, XK_F12);
    XTestFakeKeyEvent(_display, key, True, CurrentTime);
    XTestFakeKeyEvent(_display, key, False, CurrentTime);
    XSync(_display, False);
}

std::array<int, 3> XInput::pixel(int x, int y)
{
    ensureWindow();
    XImage* image = XGetImage(_display, _window, x, y, 1, 1, AllPlanes, ZPixmap);
    // XGetImage gives null when the point is outside the window, and -1 cannot be mistaken for a
    // colour.
    if (!image)
        return { -1, -1, -1 };
    unsigned long value = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    // Red is read from bits 16 to 23: 0x3366CC gives 51, 102 and 204.
    return { static_cast<int>(value >> 16 & 0xFF), static_cast<int>(value >> 8 & 0xFF),
        static_cast<int>(value & 0xFF) };
}

} // namespace veltrane::testsupport
