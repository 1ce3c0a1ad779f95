#pragma once

#include "Kit/Font.h"

#include <pango/pango.h>

#include <memory>

namespace veltrane::render {

struct FontDescriptionDeleter {
    void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
};
using FontDescriptionPointer = std::unique_ptr<PangoFontDescription, FontDescriptionDeleter>;

// The one place where the screens' font names become a face the text engine draws with: "system",
// "bold system" and every named family resolve to the CJK-capable family Kit names; a "-Bold" name
// or the bold system font takes its bold. Sizes are absolute points, so 17 means 17 points whatever
// the display's resolution.
class FontMapping {
public:
    static FontDescriptionPointer descriptionFor(const kit::Font& font);
    // The same for a family and weight asked for by HTML ("serif", bold): always our family.
    static FontDescriptionPointer descriptionFor(double pointSize, bool bold, bool italic);
};

} // namespace veltrane::render
