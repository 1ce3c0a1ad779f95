#pragma once

#include "Kit/Animation.h"
#include "Render/Snapshot.h"

namespace veltrane::render {

// What a view showed when a transition began, drawn at the screen's scale; the renderer draws it
// leaving while the view's new content arrives.
class TransitionPicture final : public kit::TransitionSnapshot {
public:
    explicit TransitionPicture(SurfacePointer surface)
        : _surface(std::move(surface))
    {
    }
    cairo_surface_t* surface() const { return _surface.get(); }

    // Installed by RenderSetup: every animated transition keeps the picture of its view first.
    static std::shared_ptr<kit::TransitionSnapshot> take(const kit::View& view);

private:
    SurfacePointer _surface;
};

} // namespace veltrane::render
