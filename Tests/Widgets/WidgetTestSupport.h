#pragma once

#include "Kit/KitTestSupport.h"

#include <memory>

namespace veltrane::testsupport {

// The view layer's own fixture (fresh loop on the virtual clock, a visible window, a simulator),
// with the short names the widget tests read best with.
class VirtualWindowTest : public kit::testsupport::KitTest {
protected:
    void advance(double seconds) { sim().advance(seconds); }

    // The finger goes through the window's own hit-testing and touch handling (the simulator).
    void touchDown(kit::Point at) { sim().touchDown(at); }
    void touchUp(kit::Point at) { sim().touchUp(at); }
    void tap(kit::Point at) { sim().tap(at); }
    // Lets scrolling and animations run out.
    void settle() { sim().settle(); }

    std::shared_ptr<kit::Window>& window = _window;
    std::unique_ptr<kit::Simulator>& finger = _simulator;
};

} // namespace veltrane::testsupport
