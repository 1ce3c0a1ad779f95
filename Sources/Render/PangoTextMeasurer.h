#pragma once

#include "Kit/TextMeasurer.h"

namespace veltrane::render {

// Kit's text measurement done by the same Pango context that draws, so a label sized to fit shows
// all of its text.
class PangoTextMeasurer final : public kit::TextMeasurer {
public:
    kit::Size measure(const kit::TextMeasureRequest& request) const override;
};

} // namespace veltrane::render
