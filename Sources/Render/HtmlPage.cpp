/*
 * Ties a parsed page to its container and keeps its layout current. The constructor bounds the
 * markup and parses it, `layout` sets the width and measures, and `draw` paints, first repeating
 * the layout if a picture has arrived since. `LitehtmlEngine` loads the stylesheet once into a
 * context that the pages it creates share.
 */
#include "Render/HtmlPage.h"

#include "Kit/Image.h"
#include "Kit/Screen.h"
#include "Render/HtmlImageStore.h"
#include "Render/HtmlInputBounds.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace veltrane::render {

HtmlPage::HtmlPage(
    const std::string& html, const std::string& baseUrl, const std::string& originUrl, litehtml::context& context)
{
    // The container (and so this callback) lives inside the page: `this` is alive when it runs.
    _container = std::make_unique<HtmlContainer>(baseUrl, originUrl, [this] {
        // Only marks the page; the work waits for the next `layout` or `draw`, so several arrivals
        // in between cost one layout.
        _needsLayout = true;
        notifySizeMayHaveChanged();
    });
    // The screen's size serves until `layout` knows the real width.
    _container->setViewport(kit::Screen::main().bounds().size);
    _document = litehtml::document::createFromUTF8(HtmlInputBounds::bounded(html).c_str(), _container.get(), &context);
}

kit::Size HtmlPage::layout(double width)
{
    // The asked width is kept, not the resulting one, so that a repeat in `draw` starts from the
    // same value. Asked for 320 with a table 500 wide, `_width` stays 320 and `_size` is 500 wide.
    _width = std::max(1.0, width);
    _needsLayout = false;
    if (!_document)
        return {};
    _container->setViewport({ _width, kit::Screen::main().bounds().height() });
    _document->render(static_cast<int>(std::floor(_width)));
    // A page may be wider than asked (a fixed-width table or picture): its real width, for fitting.
    _size = { std::max(_width, static_cast<double>(_document->width())), static_cast<double>(_document->height()) };
    return _size;
}

std::optional<std::string> HtmlPage::linkAt(kit::Point point) const
{
    if (!_document || !_document->root())
        return std::nullopt;
    int x = static_cast<int>(point.x), y = static_cast<int>(point.y);
    // The hit is the innermost element, so the walk goes up: a point on bold text inside a link
    // finds the link. An "a" without an href is passed over.
    for (auto element = _document->root()->get_element_by_point(x, y, x, y); element; element = element->parent()) {
        const char* tag = element->get_tagName();
        if (tag && std::string(tag) == "a")
            if (const char* href = element->get_attr("href"))
                return HtmlImageStore::resolve(href, _container->baseUrl());
    }
    return std::nullopt;
}

void HtmlPage::draw(cairo_t* cairo, const kit::Rect& visible)
{
    if (!_document)
        return;
    // A page that was never laid out has no width to repeat.
    if (_needsLayout && _width > 0)
        layout(_width);
    // Whole numbers must cover the fractional area. For x 10.6 and width 20.9 the right edge is
    // 31.5; 10 + 21 would stop at 31, and the extra 1 reaches 32.
    litehtml::position clip { static_cast<int>(std::floor(visible.x())), static_cast<int>(std::floor(visible.y())),
        static_cast<int>(std::ceil(visible.width())) + 1, static_cast<int>(std::ceil(visible.height())) + 1 };
    _document->draw(reinterpret_cast<litehtml::uint_ptr>(cairo), 0, 0, &clip);
}

LitehtmlEngine::LitehtmlEngine()
{
    std::string css = masterStylesheet();
    _context.load_master_stylesheet(css.c_str());
}

// A file that cannot be opened gives an empty string, not an error.
std::string LitehtmlEngine::masterStylesheet()
{
    std::ifstream input(kit::Image::resourcesDirectory() / "html" / "master.css", std::ios::binary);
    std::ostringstream text;
    text << input.rdbuf();
    return text.str();
}

std::shared_ptr<kit::HtmlDocument> LitehtmlEngine::createDocument(
    const std::string& html, const std::string& baseUrl, const std::string& originUrl)
{
    return std::make_shared<HtmlPage>(html, baseUrl, originUrl, _context);
}

} // namespace veltrane::render
