#pragma once

#include "Kit/HtmlLayoutEngine.h"
#include "Render/HtmlContainer.h"

#include <litehtml/litehtml.h>

#include <cairo.h>

#include <memory>
#include <optional>
#include <string>

namespace veltrane::render {

// One page parsed by litehtml with our container: laid out to a width, drawn with Cairo, asked for
// the link under a point. A picture that arrives after the layout marks the page for a new layout
// at the same width and tells the page's owner, whose content height may change.
class HtmlPage final : public kit::HtmlDocument {
public:
    HtmlPage(
        const std::string& html, const std::string& baseUrl, const std::string& originUrl, litehtml::context& context);

    kit::Size layout(double width) override;
    std::optional<std::string> linkAt(kit::Point point) const override;

    // Draws the part of the page inside `visible` (page coordinates) with the page's top-left at the
    // context's origin.
    void draw(cairo_t* cairo, const kit::Rect& visible);
    bool needsLayout() const { return _needsLayout; }
    kit::Size size() const { return _size; }

private:
    bool _needsLayout = false;
    std::unique_ptr<HtmlContainer> _container; // outlives the document, which points to it
    litehtml::document::ptr _document;
    double _width = 0;
    kit::Size _size;
};

// Kit's HTML layout done by litehtml, with our own user-agent stylesheet (Resources/html/master.css).
class LitehtmlEngine final : public kit::HtmlLayoutEngine {
public:
    LitehtmlEngine();
    std::shared_ptr<kit::HtmlDocument> createDocument(
        const std::string& html, const std::string& baseUrl, const std::string& originUrl) override;
    static std::string masterStylesheet();

private:
    litehtml::context _context;
};

} // namespace veltrane::render
