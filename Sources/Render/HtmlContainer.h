#pragma once

#include "Kit/Geometry.h"
#include "Render/FontMapping.h"
#include "Render/TextEngine.h"

#include <litehtml/litehtml.h>

#include <cairo.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace veltrane::render {

// litehtml's view of the outside world, answered with our text engine and Cairo: fonts are always
// our CJK family (bold and italic as asked), text is measured and drawn by Pango, backgrounds,
// borders, list markers and pictures by Cairo. CSS pixels are points. Pictures come from the
// HtmlImageStore; `pictureArrived` runs when one that was missing lands.
class HtmlContainer final : public litehtml::document_container {
public:
    // `originUrl` is where the page came from; empty: the base address.
    HtmlContainer(std::string baseUrl, std::string originUrl, std::function<void()> pictureArrived);
    ~HtmlContainer();

    void setViewport(kit::Size size) { _viewport = size; }
    const std::string& baseUrl() const { return _baseUrl; }

    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
        unsigned int decoration, litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr hFont) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
        litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override { return 16; }
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
        bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override;
    void set_base_url(const litehtml::tchar_t* base_url) override;
    void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override;
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
    void set_cursor(const litehtml::tchar_t* cursor) override;
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& onWord,
        const std::function<void(const litehtml::tchar_t*)>& onSpace) override;
    // The pieces a line may break between, by the text's language (Pango's rules: no break before
    // a closing "。" or "，", none inside a word of Latin letters); runs of white space apart.
    static void splitByLanguage(const char* text, const std::function<void(const std::string&)>& onWord,
        const std::function<void(const std::string&)>& onSpace);
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
        bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name,
        const litehtml::string_map& attributes, const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

private:
    struct FontHandle {
        FontDescriptionPointer description;
        LayoutPointer layout; // reused for every measurement: text_width is called very often
        unsigned decoration = 0;
        int ascent = 0;
        int descent = 0;
        // Widths already measured in this font: a page asks for the same words again and again.
        std::unordered_map<std::string, int> widths;
    };
    std::string absolute(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl) const;
    void requestPicture(const std::string& url);
    void applyClips(cairo_t* cairo) const;

    std::string _pageUrl; // where the page came from
    std::string _baseUrl;
    std::function<void()> _pictureArrived;
    std::vector<std::string> _requested;
    std::vector<litehtml::position> _clips;
    kit::Size _viewport { 320, 480 };
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace veltrane::render
