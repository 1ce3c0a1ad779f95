// Picture addresses come from server answers: escaping them and naming their cache files must take
// any bytes. Colour texts go through the same reader as the screens' own constants.
#include "Widgets/ColorText.h"
#include "Widgets/Digest.h"
#include "Widgets/ImageCache.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string escaped = veltrane::ImageCache::escapeUrl(text);
    // Escaping only ever adds: every byte is kept or becomes three.
    if (escaped.size() < text.size() || escaped.size() > 3 * text.size())
        std::abort();
    for (unsigned char c : escaped)
        if (c <= 0x20 || c >= 0x7F)
            std::abort();
    if (veltrane::md5UpperHex(text).size() != 32)
        std::abort();
    veltrane::kit::Color colour = veltrane::toUIColor(text);
    if (colour.clampedAlpha() < 0 || colour.clampedAlpha() > 1)
        std::abort();
    return 0;
}
