#include "Render/RenderSetup.h"

#include "Kit/HtmlLayoutEngine.h"
#include "Render/HtmlPage.h"
#include "Render/PangoTextMeasurer.h"

#include <memory>

namespace veltrane::render {

void RenderSetup::install()
{
    kit::TextMeasurer::setShared(std::make_shared<PangoTextMeasurer>());
    kit::HtmlLayoutEngine::setShared(std::make_shared<LitehtmlEngine>());
}

} // namespace veltrane::render
