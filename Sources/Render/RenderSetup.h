#pragma once

namespace veltrane::render {

// Makes Kit measure text with Pango (and lay out HTML with the renderer's engine), and keeps the
// picture a view showed when a transition begins. Hosts and tests
// that draw call it once before building views; calling it again does nothing more.
class RenderSetup {
public:
    static void install();
};

} // namespace veltrane::render
