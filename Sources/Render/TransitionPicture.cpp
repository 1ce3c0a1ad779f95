/*
 * Draws the view as it looks now, at the main screen's scale, and wraps the resulting surface as a
 * snapshot.
 */
#include "Render/TransitionPicture.h"

#include "Kit/Screen.h"
#include "Platform/RunLoop.h"

namespace veltrane::render {

std::shared_ptr<kit::TransitionSnapshot> TransitionPicture::take(const kit::View& view)
{
    return std::make_shared<TransitionPicture>(
        Snapshot::render(view, kit::Screen::main().scale(), RunLoop::main().now()));
}

} // namespace veltrane::render
