#include "Kit/Font.h"

namespace veltrane::kit {

Font Font::named(const std::string& name, double size)
{
    static const std::string boldSuffix = "-Bold";
    bool bold = name.size() > boldSuffix.size()
        && name.compare(name.size() - boldSuffix.size(), boldSuffix.size(), boldSuffix) == 0;
    return Font(name, size, bold);
}

const std::string& Font::resolvedFamily()
{
    // wqy-microhei carries Latin and CJK in one face; bold is synthesised by the renderer.
    static const std::string family = "WenQuanYi Micro Hei";
    return family;
}

} // namespace veltrane::kit
