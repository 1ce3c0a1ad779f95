/*
 * Gives Kit the services it takes from the renderer: text measuring, HTML layout and the picture
 * of a view for a transition.
 */
#include "Render/RenderSetup.h"

#include "Kit/HtmlLayoutEngine.h"
#include "Render/HtmlPage.h"
#include "Render/PangoTextMeasurer.h"
#include "Render/TransitionPicture.h"

#include <memory>

namespace veltrane::render {

void RenderSetup::install()
{
    kit::TextMeasurer::setShared(std::make_shared<PangoTextMeasurer>());
    kit::HtmlLayoutEngine::setShared(std::make_shared<LitehtmlEngine>());
    kit::Animation::setTransitionSnapshotMaker(&TransitionPicture::take);
}

} // namespace veltrane::render
