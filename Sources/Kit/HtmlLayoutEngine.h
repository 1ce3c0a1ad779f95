#pragma once

#include "Kit/Geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace veltrane::kit {

// One parsed HTML page, laid out to a width. The renderer's engine keeps what it needs to draw it;
// Kit only asks for the size (the web view's content size) and for links under a finger.
class HtmlDocument {
public:
    virtual ~HtmlDocument() = default;
    // Lays the page out `width` points wide; returns its size.
    virtual Size layout(double width) = 0;
    // The address of a link at a point of the laid-out page, if any.
    virtual std::optional<std::string> linkAt(Point) const { return std::nullopt; }

    // Who hears that the page's size may differ from its last layout (a picture without a given size
    // arrived): the web view lays the page out again and takes the new content height.
    void setSizeChangeHandler(std::function<void()> handler) { _sizeChangeHandler = std::move(handler); }

protected:
    void notifySizeMayHaveChanged() const
    {
        // A copy: the handler may replace itself while it runs.
        if (auto handler = _sizeChangeHandler)
            handler();
    }

private:
    std::function<void()> _sizeChangeHandler;
};

// Turns HTML into documents. The renderer installs the real engine (litehtml); the built-in one
// measures the page's text with the shared text measurer so that Kit runs alone.
class HtmlLayoutEngine {
public:
    virtual ~HtmlLayoutEngine() = default;
    // `originUrl` is where the page came from (its pictures are judged by it); `baseUrl` is what its
    // relative addresses resolve against.
    virtual std::shared_ptr<HtmlDocument> createDocument(
        const std::string& html, const std::string& baseUrl, const std::string& originUrl)
        = 0;

    static std::shared_ptr<HtmlLayoutEngine> shared();
    static void setShared(std::shared_ptr<HtmlLayoutEngine> engine);
};

// The built-in engine: tags stripped, block ends as line breaks, text in the system font.
class FallbackHtmlLayoutEngine final : public HtmlLayoutEngine {
public:
    std::shared_ptr<HtmlDocument> createDocument(
        const std::string& html, const std::string& baseUrl, const std::string& originUrl) override;
    // The text the fallback lays out for a page (exposed for tests).
    static std::string plainText(const std::string& html);
};

} // namespace veltrane::kit
