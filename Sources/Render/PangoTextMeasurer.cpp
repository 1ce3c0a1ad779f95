/*
 * Copies a measuring request into a text style and lets the shared text engine work out its size.
 */
#include "Render/PangoTextMeasurer.h"

#include "Render/TextEngine.h"

namespace veltrane::render {

kit::Size PangoTextMeasurer::measure(const kit::TextMeasureRequest& request) const
{
    TextStyle style { request.text, request.font, request.width, request.mode, request.numberOfLines };
    return TextEngine::shared().measure(style);
}

} // namespace veltrane::render
