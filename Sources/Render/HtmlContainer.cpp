/*
 * Gives litehtml what it needs to lay out and paint a page: fonts and text measures from Pango,
 * drawing through cairo, and pictures from the shared image store. During layout litehtml creates
 * fonts, splits and measures text, and asks for pictures and their sizes; during painting it hands
 * back the same font handles with a cairo context. Each paint method saves the context, applies
 * the current clip stack, draws and restores. A picture that is not in the store is requested, and
 * the owner's callback runs when the store answers, provided the container is still alive.
 */
#include "Render/HtmlContainer.h"

#include "Kit/Font.h"
#include "Render/Drawing.h"
#include "Render/HtmlImageStore.h"
#include "Render/ImageSurfaceCache.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace veltrane::render {

namespace {

    kit::Color colourOf(const litehtml::web_color& colour)
    {
        // litehtml gives alpha from 0 to 255, while the colour takes it as a fraction: 51 becomes
        // 0.2.
        return kit::Color::rgb255(colour.red, colour.green, colour.blue, colour.alpha / 255.0);
    }

    kit::Rect rectOf(const litehtml::position& position)
    {
        return { static_cast<double>(position.x), static_cast<double>(position.y), static_cast<double>(position.width),
            static_cast<double>(position.height) };
    }

    cairo_t* cairoOf(litehtml::uint_ptr hdc)
    {
        return reinterpret_cast<cairo_t*>(hdc);
    }

    // One decoded picture drawn into a rectangle; the page's pictures are few, so no cache is kept.
    void paintPicture(cairo_t* cairo, const kit::Image& image, const kit::Rect& rect)
    {
        if (image.isEmpty() || rect.isEmpty())
            return;
        cairo_surface_t* surface = ImageSurfaceCache::makeSurface(*image.bitmap());
        cairo_save(cairo);
        // The clip is set in page coordinates, before the scale. Translating comes first, so the
        // offset is not scaled: a bitmap 640 wide in a rectangle 320 wide is then drawn at 0.5
        // from the rectangle's corner.
        cairo_rectangle(cairo, rect.x(), rect.y(), rect.width(), rect.height());
        cairo_clip(cairo);
        cairo_translate(cairo, rect.x(), rect.y());
        cairo_scale(cairo, rect.width() / image.bitmap()->width, rect.height() / image.bitmap()->height);
        cairo_set_source_surface(cairo, surface, 0, 0);
        // The filter belongs to the current source pattern, so it must be set after the source;
        // setting a new source would lose it.
        cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_GOOD);
        cairo_paint(cairo);
        cairo_restore(cairo);
        // Releases this function's own reference; the restore above has already dropped the
        // pattern that used the surface.
        cairo_surface_destroy(surface);
    }

} // namespace

// Without an origin address the page counts as coming from its base address. _pageUrl may copy
// baseUrl and _baseUrl then moves from it, so the class must declare _pageUrl first: members are
// initialised in declaration order, not in the order written here.
HtmlContainer::HtmlContainer(std::string baseUrl, std::string originUrl, std::function<void()> pictureArrived)
    : _pageUrl(originUrl.empty() ? baseUrl : std::move(originUrl))
    , _baseUrl(std::move(baseUrl))
    , _pictureArrived(std::move(pictureArrived))
{
}

// Clears the flag that picture callbacks test, so an answer arriving later does not reach an owner
// that has let the page go.
HtmlContainer::~HtmlContainer()
{
    *_alive = false;
}

void HtmlContainer::split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& onWord,
    const std::function<void(const litehtml::tchar_t*)>& onSpace)
{
    // The pointers passed on belong to strings of the splitter and hold only during the call; a
    // receiver must copy what it keeps.
    splitByLanguage(
        text, [&](const std::string& word) { onWord(word.c_str()); },
        [&](const std::string& space) { onSpace(space.c_str()); });
}

// Cuts text where Pango allows a line break, so Chinese can wrap without spaces. "ab 中文" gives the
// word "ab", a space, then the words "中" and "文", because a break is allowed between the two
// characters. White characters are handed over one at a time.
void HtmlContainer::splitByLanguage(const char* text, const std::function<void(const std::string&)>& onWord,
    const std::function<void(const std::string&)>& onSpace)
{
    int bytes = static_cast<int>(std::strlen(text));
    // Pango needs valid UTF-8, so other text goes out whole as one word. Empty text takes the same
    // way and still yields one call, with an empty word.
    if (bytes == 0 || !g_utf8_validate(text, bytes, nullptr))
        return onWord(text);
    glong characters = g_utf8_strlen(text, bytes);
    // Pango describes the positions between characters, including the one after the last, so it
    // needs one entry more than there are characters: 5 characters take 6.
    std::vector<PangoLogAttr> attributes(static_cast<std::size_t>(characters) + 1);
    pango_get_log_attrs(text, bytes, -1, pango_context_get_language(TextEngine::shared().context()), attributes.data(),
        static_cast<int>(attributes.size()));
    std::string word;
    const char* at = text;
    for (glong index = 0; index < characters; ++index) {
        const char* next = g_utf8_next_char(at);
        std::string character(at, next);
        const auto& attribute = attributes[static_cast<std::size_t>(index)];
        if (attribute.is_white) {
            // The exchange hands over the collected word and leaves it empty for the next one.
            if (!word.empty())
                onWord(std::exchange(word, {}));
            onSpace(character);
        } else {
            // The attribute speaks of the position before this character, so the word collected so
            // far is closed first and the character begins the next.
            if (attribute.is_line_break && !word.empty())
                onWord(std::exchange(word, {}));
            word += character;
        }
        at = next;
    }
    if (!word.empty())
        onWord(word);
}

litehtml::uint_ptr HtmlContainer::create_font(const litehtml::tchar_t*, int size, int weight,
    litehtml::font_style italic, unsigned int decoration, litehtml::font_metrics* fm)
{
    // Every family is ours: one face that has the Chinese glyphs.
    auto* font = new FontHandle;
    // Weights of 600 and more become bold and lighter ones regular; there are no steps between.
    font->description = FontMapping::descriptionFor(size, weight >= 600, italic == litehtml::fontStyleItalic);
    font->decoration = decoration;
    // One layout serves the font for both measuring and drawing. It keeps the last text it was
    // given, so each user must set its own text first.
    font->layout.reset(pango_layout_new(TextEngine::shared().context()));
    pango_layout_set_font_description(font->layout.get(), font->description.get());
    PangoFontMetrics* metrics
        = pango_context_get_metrics(TextEngine::shared().context(), font->description.get(), nullptr);
    // Pango measures in units of 1/PANGO_SCALE, while litehtml wants whole pixels. Rounding up
    // keeps the line box at least as tall as the glyphs' metrics: 11.3 becomes 12.
    font->ascent = static_cast<int>(std::ceil(pango_font_metrics_get_ascent(metrics) / double(PANGO_SCALE)));
    font->descent = static_cast<int>(std::ceil(pango_font_metrics_get_descent(metrics) / double(PANGO_SCALE)));
    pango_font_metrics_unref(metrics);
    if (fm) {
        fm->ascent = font->ascent;
        fm->descent = font->descent;
        fm->height = font->ascent + font->descent;
        // An estimate of half the font size, not a measured value: 16 gives 8. It is kept at 1 or
        // more for tiny fonts.
        fm->x_height = std::max(1, static_cast<int>(std::lround(size * 0.5)));
        // For decorated text litehtml is told to draw the spaces as well, so that an underline
        // does not break between words.
        fm->draw_spaces = decoration != litehtml::font_decoration_none;
    }
    // The handle is a plain pointer that litehtml owns from here on; delete_font must get it back
    // once, and the text methods cast it to the same type.
    return reinterpret_cast<litehtml::uint_ptr>(font);
}

void HtmlContainer::delete_font(litehtml::uint_ptr hFont)
{
    delete reinterpret_cast<FontHandle*>(hFont);
}

int HtmlContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont)
{
    auto* font = reinterpret_cast<FontHandle*>(hFont);
    if (!font || !text)
        return 0;
    // One lookup both finds a known width and reserves a place for a new one. Layout asks for the
    // same words often, and shaping them again is the costly part.
    auto [known, added] = font->widths.try_emplace(text, 0);
    if (!added)
        return known->second;
    pango_layout_set_text(font->layout.get(), text, -1);
    PangoRectangle logical {};
    pango_layout_get_extents(font->layout.get(), nullptr, &logical);
    // Rounded up so that a word's box is not narrower than the word; otherwise neighbouring words
    // could touch.
    known->second = static_cast<int>(std::ceil(logical.width / double(PANGO_SCALE)));
    return known->second;
}

void HtmlContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
    litehtml::web_color color, const litehtml::position& pos)
{
    auto* font = reinterpret_cast<FontHandle*>(hFont);
    cairo_t* cairo = cairoOf(hdc);
    if (!font || !text)
        return;
    cairo_save(cairo);
    applyClips(cairo);
    pango_layout_set_text(font->layout.get(), text, -1);
    Drawing::setColor(cairo, colourOf(color));
    // The layout's first baseline sits `ascent` below its top, as litehtml places the box.
    int baseline = pango_layout_get_baseline(font->layout.get()) / PANGO_SCALE;
    // Shifts the layout so that its baseline falls on the box's: with pos.y 100, ascent 15 and a
    // layout baseline of 14, the top is 101 and the baseline lands at 115.
    double top = pos.y + font->ascent - baseline;
    cairo_move_to(cairo, pos.x, top);
    pango_cairo_show_layout(cairo, font->layout.get());
    double width = text_width(text, hFont);
    // The line grows with the font but stays at least one unit thick: an ascent of 24 gives 2, an
    // ascent of 9 gives 1.
    double lineWidth = std::max(1.0, font->ascent / 12.0);
    // The decoration is a set of bits, so one text can have both an underline and a line through
    // it.
    if (font->decoration & litehtml::font_decoration_underline)
        Drawing::fillRect(cairo, { double(pos.x), pos.y + font->ascent + 1.5, width, lineWidth }, colourOf(color));
    if (font->decoration & litehtml::font_decoration_linethrough)
        Drawing::fillRect(cairo, { double(pos.x), pos.y + font->ascent * 0.65, width, lineWidth }, colourOf(color));
    cairo_restore(cairo);
}

int HtmlContainer::pt_to_px(int pt) const
{
    // CSS counts 96 pixels and 72 points to the inch, so 12 points are 16 pixels.
    return static_cast<int>(std::lround(pt * 96.0 / 72.0));
}

const litehtml::tchar_t* HtmlContainer::get_default_font_name() const
{
    return kit::Font::resolvedFamily().c_str();
}

void HtmlContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker)
{
    cairo_t* cairo = cairoOf(hdc);
    cairo_save(cairo);
    applyClips(cairo);
    kit::Rect box = rectOf(marker.pos);
    kit::Color colour = colourOf(marker.color);
    switch (marker.marker_type) {
    case litehtml::list_style_type_disc:
        // A corner radius of half the width turns the square marker box into a disc; the circle
        // below uses the same radius for its outline.
        Drawing::fillRect(cairo, box, colour, box.width() / 2);
        break;
    case litehtml::list_style_type_circle:
        Drawing::strokeRect(cairo, box, colour, 1, box.width() / 2);
        break;
    case litehtml::list_style_type_square:
        Drawing::fillRect(cairo, box, colour);
        break;
    case litehtml::list_style_type_none:
        break;
    default:
        // Numbered and lettered markers are text: litehtml draws them through draw_text.
        break;
    }
    cairo_restore(cairo);
}

std::string HtmlContainer::absolute(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl) const
{
    // A base given with the element wins; a null or empty one falls back to the page's current
    // base.
    std::string base = baseurl && *baseurl ? baseurl : _baseUrl;
    return HtmlImageStore::resolve(src ? src : "", base);
}

void HtmlContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool)
{
    requestPicture(absolute(src, baseurl));
}

void HtmlContainer::requestPicture(const std::string& url)
{
    auto& store = HtmlImageStore::shared();
    // Painting can come through here again and again for the same picture, so an address already
    // stored or on its way is not requested twice.
    if (url.empty() || store.find(url) || store.isPending(url))
        return;
    if (std::find(_requested.begin(), _requested.end(), url) == _requested.end())
        _requested.push_back(url);
    // The callback captures copies and a weak pointer instead of this, because the answer may come
    // after the container is destroyed. An expired pointer or a cleared flag makes it do nothing.
    std::weak_ptr<bool> alive = _alive;
    auto arrived = _pictureArrived;
    // Judged by where the page came from, not by a base address the page sets for itself.
    store.request(url, _pageUrl, [alive, arrived] {
        if (auto living = alive.lock(); living && *living && arrived)
            arrived();
    });
}

void HtmlContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz)
{
    // A picture not yet in the store measures 0 by 0, so the page is laid out without it. Its real
    // size counts from the next layout after it arrives.
    const kit::Image* image = HtmlImageStore::shared().find(absolute(src, baseurl));
    kit::Size size = image ? image->size() : kit::Size {};
    sz.width = static_cast<int>(std::lround(size.width));
    sz.height = static_cast<int>(std::lround(size.height));
}

void HtmlContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg)
{
    cairo_t* cairo = cairoOf(hdc);
    cairo_save(cairo);
    applyClips(cairo);
    kit::Rect clip = rectOf(bg.clip_box);
    // The top left horizontal radius stands for all four corners.
    Drawing::fillRect(cairo, clip, colourOf(bg.color), bg.border_radius.top_left_x);
    if (!bg.image.empty()) {
        std::string url = absolute(bg.image.c_str(), bg.baseurl.c_str());
        const kit::Image* image = HtmlImageStore::shared().find(url);
        if (!image)
            requestPicture(url); // let go by the store since the layout: asked for again
        // A picture requested just above is not looked up again in this pass, so for now the
        // colour alone is painted.
        if (image) {
            // The picture's own rectangle may reach beyond the background box, so it is cut to the
            // box first.
            cairo_rectangle(cairo, clip.x(), clip.y(), clip.width(), clip.height());
            cairo_clip(cairo);
            paintPicture(cairo, *image,
                { double(bg.origin_box.x + bg.position_x), double(bg.origin_box.y + bg.position_y),
                    double(bg.image_size.width), double(bg.image_size.height) });
        }
    }
    cairo_restore(cairo);
}

void HtmlContainer::draw_borders(
    litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos, bool)
{
    cairo_t* cairo = cairoOf(hdc);
    cairo_save(cairo);
    applyClips(cairo);
    kit::Rect box = rectOf(draw_pos);
    // A border takes up paint only with a width and a style other than none or hidden; a width
    // alone is not enough.
    auto visible = [](const litehtml::border& border) {
        return border.width > 0 && border.style != litehtml::border_style_none
            && border.style != litehtml::border_style_hidden;
    };
    // Each side is a filled strip inside the box, whatever its line style. The left and right
    // strips run the full height and are painted last, so they cover the corners.
    if (visible(borders.top))
        Drawing::fillRect(
            cairo, { box.x(), box.y(), box.width(), double(borders.top.width) }, colourOf(borders.top.color));
    if (visible(borders.bottom))
        Drawing::fillRect(cairo,
            { box.x(), box.maxY() - borders.bottom.width, box.width(), double(borders.bottom.width) },
            colourOf(borders.bottom.color));
    if (visible(borders.left))
        Drawing::fillRect(
            cairo, { box.x(), box.y(), double(borders.left.width), box.height() }, colourOf(borders.left.color));
    // Measured back from the far edge: a box at x 10 with width 100 and a border of 2 gets its
    // strip from 108 to 110.
    if (visible(borders.right))
        Drawing::fillRect(cairo,
            { box.maxX() - borders.right.width, box.y(), double(borders.right.width), box.height() },
            colourOf(borders.right.color));
    cairo_restore(cairo);
}

void HtmlContainer::set_caption(const litehtml::tchar_t*)
{
}

void HtmlContainer::set_base_url(const litehtml::tchar_t* base_url)
{
    // Resolved against the base in force, so a relative address works as well. _pageUrl stays as
    // it was, since picture requests are judged by it.
    if (base_url && *base_url)
        _baseUrl = HtmlImageStore::resolve(base_url, _baseUrl);
}

void HtmlContainer::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&)
{
}

void HtmlContainer::on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&)
{
}

void HtmlContainer::set_cursor(const litehtml::tchar_t*)
{
}

void HtmlContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt)
{
    // Stays null for the other transforms, capitalize among them, which leave the text unchanged.
    // GLib returns a new string, which is copied and then freed with g_free.
    gchar* changed = nullptr;
    if (tt == litehtml::text_transform_uppercase)
        changed = g_utf8_strup(text.c_str(), -1);
    else if (tt == litehtml::text_transform_lowercase)
        changed = g_utf8_strdown(text.c_str(), -1);
    if (changed) {
        text = changed;
        g_free(changed);
    }
}

void HtmlContainer::import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&)
{
    // Pages arrive with their styles inline; linked stylesheets are not fetched.
}

// Pushes a clip for the drawing that follows until del_clip. An axis that is not valid is not to
// be clipped, so it gets a span from -100000 to 100000, far wider than a page. Rounded corners are
// ignored and the clip stays a rectangle.
void HtmlContainer::set_clip(
    const litehtml::position& pos, const litehtml::border_radiuses&, bool valid_x, bool valid_y)
{
    litehtml::position clip = pos;
    if (!valid_x) {
        clip.x = -100000;
        clip.width = 200000;
    }
    if (!valid_y) {
        clip.y = -100000;
        clip.height = 200000;
    }
    _clips.push_back(clip);
}

void HtmlContainer::del_clip()
{
    if (!_clips.empty())
        _clips.pop_back();
}

// Each cairo clip intersects the one before, so nested clips can only shrink the area. The caller
// must have saved the context and must restore it afterwards, or the clips would stay on for later
// drawing.
void HtmlContainer::applyClips(cairo_t* cairo) const
{
    for (const auto& clip : _clips) {
        cairo_rectangle(cairo, clip.x, clip.y, clip.width, clip.height);
        cairo_clip(cairo);
    }
}

void HtmlContainer::get_client_rect(litehtml::position& client) const
{
    client = { 0, 0, static_cast<int>(_viewport.width), static_cast<int>(_viewport.height) };
}

std::shared_ptr<litehtml::element> HtmlContainer::create_element(
    const litehtml::tchar_t*, const litehtml::string_map&, const std::shared_ptr<litehtml::document>&)
{
    // Null tells litehtml to build its own element for the tag.
    return nullptr;
}

void HtmlContainer::get_media_features(litehtml::media_features& media) const
{
    media.type = litehtml::media_type_screen;
    media.width = static_cast<int>(_viewport.width);
    media.height = static_cast<int>(_viewport.height);
    // The device is given the viewport's size, so media queries on width and on device width
    // agree.
    media.device_width = media.width;
    media.device_height = media.height;
    media.color = 8;
    media.color_index = 256;
    media.monochrome = 0;
    media.resolution = 163;
}

void HtmlContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const
{
    language = "zh";
    culture = "CN";
}

} // namespace veltrane::render
