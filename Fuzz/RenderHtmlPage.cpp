// Article HTML from a server along the path the reader takes: bounded, parsed and styled by the HTML
// library with our container and stylesheet, laid out at a handset's widths, asked for links and
// drawn into a small picture.
#include "Render/HtmlPage.h"
#include "Render/LeakSuppressions.h"
#include "Render/RenderSetup.h"

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace veltrane;
    static render::LitehtmlEngine* engine = [] {
        render::RenderSetup::install();
        return new render::LitehtmlEngine();
    }();
    std::string html(reinterpret_cast<const char*>(data), size);
    auto document
        = std::static_pointer_cast<render::HtmlPage>(engine->createDocument(html, "file:///article.html", ""));
    for (double width : { 320.0, 120.0 }) {
        kit::Size laidOut = document->layout(width);
        document->linkAt({ laidOut.width / 2, laidOut.height / 2 });
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 160, 240);
    cairo_t* cairo = cairo_create(surface);
    document->draw(cairo, { 0, 0, 160, 240 });
    cairo_destroy(cairo);
    cairo_surface_destroy(surface);
    return 0;
}
