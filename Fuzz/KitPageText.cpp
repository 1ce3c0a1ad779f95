// Server bytes that Kit reads itself: article HTML through the built-in layout engine (tag
// stripping and text measurement) and picture bytes through the image decoder.
#include "Kit/HtmlLayoutEngine.h"
#include "Kit/Image.h"
#include "Kit/TextMeasurer.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace veltrane::kit;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    FallbackHtmlLayoutEngine engine;
    auto document = engine.createDocument(bytes, "", "");
    document->layout(300);
    TextMeasurer::sizeOfText(bytes, Font::systemFont(16), 280, LineBreakMode::WordWrap, 0);
    TextMeasurer::sizeOfText(bytes, Font::systemFont(12), 100, LineBreakMode::CharacterWrap, 2);
    Image::fromBytes(bytes);
    return 0;
}
