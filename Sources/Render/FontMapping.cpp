/*
 * Builds Pango font descriptions that the caller owns: a Kit font is reduced to its size and
 * boldness, always upright, and handed to the overload that fills in family, weight, style and
 * size.
 */
#include "Render/FontMapping.h"

namespace veltrane::render {

FontDescriptionPointer FontMapping::descriptionFor(const kit::Font& font)
{
    return descriptionFor(font.pointSize(), font.isBold(), false);
}

FontDescriptionPointer FontMapping::descriptionFor(double pointSize, bool bold, bool italic)
{
    FontDescriptionPointer description(pango_font_description_new());
    pango_font_description_set_family(description.get(), kit::Font::resolvedFamily().c_str());
    pango_font_description_set_weight(description.get(), bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description.get(), italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // Absolute: plain set_size assumes 96 dpi and would draw 4/3 too large.
    double size = pointSize > 0 ? pointSize : kit::Font::defaultSize;
    // Pango counts in 1/1024 of a unit, so 17 is passed as 17408.
    pango_font_description_set_absolute_size(description.get(), size * PANGO_SCALE);
    return description;
}

} // namespace veltrane::render
