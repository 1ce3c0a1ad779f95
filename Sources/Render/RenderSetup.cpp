#include "Render/RenderSetup.h"

#include "Render/PangoTextMeasurer.h"

#include <memory>

namespace veltrane::render {

void RenderSetup::install()
{
    kit::TextMeasurer::setShared(std::make_shared<PangoTextMeasurer>());
}

} // namespace veltrane::render
