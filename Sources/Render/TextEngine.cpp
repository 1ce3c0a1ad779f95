/*
 * Lays text out with Pango for measuring and drawing alike, and remembers recent layouts. A style
 * becomes a string key, and makeLayout either finds that key in the cache or builds, lays out and
 * stores a new layout. The cache is a list in order of use plus a map from key to list position,
 * and the two must change together under the lock. Measuring and font fitting both go through
 * makeLayout, so they fill the same cache.
 */
#include "Render/TextEngine.h"

#include "Render/FontMapping.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace veltrane::render {

namespace {

    PangoWrapMode wrapModeFor(kit::LineBreakMode mode)
    {
        // Mixed Chinese and Latin text wraps between words and, inside a run of CJK or a word too long
        // for the line, between characters.
        return mode == kit::LineBreakMode::CharacterWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR;
    }

    PangoEllipsizeMode ellipsisFor(kit::LineBreakMode mode)
    {
        switch (mode) {
        case kit::LineBreakMode::TruncateHead:
            return PANGO_ELLIPSIZE_START;
        case kit::LineBreakMode::TruncateTail:
            return PANGO_ELLIPSIZE_END;
        case kit::LineBreakMode::TruncateMiddle:
            return PANGO_ELLIPSIZE_MIDDLE;
        // Wrapping and clipping modes get no ellipsis.
        default:
            return PANGO_ELLIPSIZE_NONE;
        }
    }

    PangoAlignment pangoAlignment(TextAlign alignment)
    {
        switch (alignment) {
        case TextAlign::Center:
            return PANGO_ALIGN_CENTER;
        case TextAlign::Right:
            return PANGO_ALIGN_RIGHT;
        default:
            return PANGO_ALIGN_LEFT;
        }
    }

    // Pango counts in 1/1024 of a point here: 10.5 points become 10752.
    int toPango(double points)
    {
        return static_cast<int>(std::lround(points * PANGO_SCALE));
    }

} // namespace

TextEngine& TextEngine::shared()
{
    static TextEngine* engine = new TextEngine(); // lives as long as the process: fonts are shared
    return *engine;
}

TextEngine::TextEngine()
{
    _fontMap = pango_cairo_font_map_new();
    _context = pango_font_map_create_context(_fontMap);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(_context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(_context, FALSE);
    pango_context_set_base_dir(_context, PANGO_DIRECTION_LTR);
    // Chinese and Japanese share code points for Han characters, so the language steers which font
    // and glyph forms Pango picks.
    PangoLanguage* chinese = pango_language_from_string("zh-cn");
    pango_context_set_language(_context, chinese);
}

TextEngine::~TextEngine()
{
    g_object_unref(_context);
    g_object_unref(_fontMap);
}

// The key must hold every field that affects the layout. One left out would let two different
// styles share a cached layout.
std::string TextEngine::keyOf(const TextStyle& style)
{
    std::string key = style.text;
    // The zero byte parts text from font name, so "ab" with font "c" and "a" with font "bc" get
    // different keys.
    key += '\0';
    key += style.font.name();
    char numbers[96];
    // %a writes doubles exactly, so widths that differ only slightly don't collapse into one key.
    std::snprintf(numbers, sizeof numbers, "|%a|%d|%a|%d|%d|%d|%a", style.font.pointSize(), style.font.isBold(),
        style.width, static_cast<int>(style.mode), style.numberOfLines, static_cast<int>(style.alignment),
        style.maximumHeight);
    key += numbers;
    return key;
}

LayoutPointer TextEngine::makeLayout(const TextStyle& style)
{
    std::string key = keyOf(style);
    std::lock_guard guard(_lock);
    if (auto found = _layoutIndex.find(key); found != _layoutIndex.end()) {
        // Splicing moves the entry to the front without invalidating the iterator kept in the
        // index.
        _layouts.splice(_layouts.begin(), _layouts, found->second);
        // The caller gets its own reference, so a layout stays valid after the cache drops it.
        return LayoutPointer(PANGO_LAYOUT(g_object_ref(found->second->second.get())));
    }
    LayoutPointer layout = buildLayout(style);
    // Lines laid out now, so that the layout handed round is only read.
    pango_layout_get_extents(layout.get(), nullptr, nullptr);
    _layouts.emplace_front(key, LayoutPointer(PANGO_LAYOUT(g_object_ref(layout.get()))));
    // The list holds its own copy of the key by now, so this one can be moved.
    _layoutIndex[std::move(key)] = _layouts.begin();
    if (_layouts.size() > keptLayouts) {
        // The index entry goes first, because its key is read from the list entry that the next
        // line destroys.
        _layoutIndex.erase(_layouts.back().first);
        _layouts.pop_back();
    }
    return layout;
}

LayoutPointer TextEngine::buildLayout(const TextStyle& style)
{
    LayoutPointer layout(pango_layout_new(_context));
    auto description = FontMapping::descriptionFor(style.font);
    pango_layout_set_font_description(layout.get(), description.get());
    pango_layout_set_text(layout.get(), style.text.c_str(), static_cast<int>(style.text.size()));
    pango_layout_set_alignment(layout.get(), pangoAlignment(style.alignment));
    bool wraps = style.mode == kit::LineBreakMode::WordWrap || style.mode == kit::LineBreakMode::CharacterWrap;
    PangoEllipsizeMode ellipsis = ellipsisFor(style.mode);
    // Without a width Pango keeps its default of none, and lines break only at line breaks in the
    // text.
    if (style.width > 0) {
        pango_layout_set_width(layout.get(), toPango(style.width));
        pango_layout_set_wrap(layout.get(), wrapModeFor(style.mode));
    }
    // Truncating modes need a height as well as an ellipsis, since Pango otherwise cuts each
    // paragraph to one line. A negative height counts lines per paragraph, so -2 allows two; a
    // positive one is a distance in Pango units. With neither limit given, the largest int leaves
    // the height open.
    if (!wraps && style.width > 0) {
        if (style.mode == kit::LineBreakMode::Clip && style.numberOfLines == 1) {
            // One clipped line: no wrapping at all, the drawer clips at the frame.
            pango_layout_set_width(layout.get(), -1);
        } else if (ellipsis != PANGO_ELLIPSIZE_NONE) {
            pango_layout_set_ellipsize(layout.get(), ellipsis);
            if (style.numberOfLines > 0)
                pango_layout_set_height(layout.get(), -style.numberOfLines);
            else if (style.maximumHeight > 0)
                pango_layout_set_height(layout.get(), toPango(style.maximumHeight));
            else
                pango_layout_set_height(layout.get(), std::numeric_limits<int>::max());
        }
    }
    return layout;
}

double TextEngine::heightOfLines(PangoLayout* layout, int lines)
{
    int count = pango_layout_get_line_count(layout);
    if (count == 0)
        return 0;
    // The limit is capped at the lines that exist: asking for 3 of 2 stops at index 1, the second
    // line.
    int last = lines > 0 ? std::min(lines, count) - 1 : count - 1;
    PangoLayoutIter* iterator = pango_layout_get_iter(layout);
    for (int i = 0; i < last; ++i)
        pango_layout_iter_next_line(iterator);
    int top = 0, bottom = 0;
    // The bottom is measured from the top of the layout, so it already includes the lines above.
    pango_layout_iter_get_line_yrange(iterator, &top, &bottom);
    pango_layout_iter_free(iterator);
    return static_cast<double>(bottom) / PANGO_SCALE;
}

double TextEngine::widthOfLines(PangoLayout* layout, int lines)
{
    int count = pango_layout_get_line_count(layout);
    int limit = lines > 0 ? std::min(lines, count) : count;
    int widest = 0;
    for (int i = 0; i < limit; ++i) {
        PangoRectangle logical {};
        pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, i), nullptr, &logical);
        widest = std::max(widest, logical.width);
    }
    return static_cast<double>(widest) / PANGO_SCALE;
}

kit::Size TextEngine::measure(const TextStyle& style)
{
    // Pango gives even an empty text the height of one line, so this case is answered before a
    // layout is made.
    if (style.text.empty())
        return { 0, 0 };
    auto layout = makeLayout(style);
    double width = widthOfLines(layout.get(), style.numberOfLines);
    double height = heightOfLines(layout.get(), style.numberOfLines);
    if (style.width > 0)
        width = std::min(width, style.width);
    // A hair of tolerance so that 17.0000001 does not become 18.
    return { std::ceil(width - 1e-6), std::ceil(height - 1e-6) };
}

kit::Font TextEngine::fontFittingWidth(const std::string& text, const kit::Font& font, double width, double minimumSize)
{
    // A minimum above the font's own size is lowered to that size, so this never enlarges a font
    // of one point or more.
    double minimum = std::max(1.0, std::min(minimumSize, font.pointSize()));
    // Tries half point steps: from 17 with a minimum of 12 it measures 17, 16.5 and so on to 12.5,
    // then returns 12 unmeasured, even if the text is still too wide.
    for (double size = font.pointSize(); size > minimum; size -= 0.5) {
        TextStyle probe { text, font.withSize(size), 0, kit::LineBreakMode::Clip, 1 };
        if (measure(probe).width <= width)
            return font.withSize(size);
    }
    return font.withSize(minimum);
}

void TextEngine::show(cairo_t* cairo, PangoLayout* layout)
{
    pango_cairo_show_layout(cairo, layout);
}

} // namespace veltrane::render
