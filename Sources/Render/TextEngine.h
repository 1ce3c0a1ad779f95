#pragma once

#include "Kit/Font.h"
#include "Kit/Geometry.h"
#include "Kit/TextMeasurer.h"

#include <pango/pangocairo.h>

#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace veltrane::render {

struct GObjectDeleter {
    void operator()(void* object) const
    {
        if (object)
            g_object_unref(object);
    }
};
using LayoutPointer = std::unique_ptr<PangoLayout, GObjectDeleter>;

enum class TextAlign { Left, Center, Right };

// Everything that decides where a text's glyphs go.
struct TextStyle {
    std::string text;
    kit::Font font;
    double width = 0; // 0: unconstrained
    kit::LineBreakMode mode = kit::LineBreakMode::WordWrap;
    int numberOfLines = 0; // 0: any number
    TextAlign alignment = TextAlign::Left;
    // When set (> 0) with a truncating mode and no line limit, lines past this height are cut with
    // an ellipsis, as a multi-line label does when it runs out of room.
    double maximumHeight = 0;
};

// The one Pango context every measurement and every drawn text goes through, with its font options
// fixed (grey antialiasing, no hinting, no metric hinting, unrounded glyph positions). The options are
// what makes measurement identical from run to run and from screen scale to screen scale, and one
// context for both is what makes measured and drawn text agree. Main thread only, like Kit.
class TextEngine {
public:
    static TextEngine& shared();

    // A laid-out text, shared: the same style gives the same layout (shaped once) while it is among
    // the recently used ones. Callers only read it.
    LayoutPointer makeLayout(const TextStyle& style);
    // The size the text takes: the widest of its first lines and their height, rounded up to whole
    // points.
    kit::Size measure(const TextStyle& style);
    // The height of the first `lines` lines of a laid-out text (all lines for 0), in points.
    static double heightOfLines(PangoLayout* layout, int lines);
    static double widthOfLines(PangoLayout* layout, int lines);
    // The largest size from the font's own down to `minimumSize` at which `text` fits on one line of
    // `width` points; the minimum when none does.
    kit::Font fontFittingWidth(const std::string& text, const kit::Font& font, double width, double minimumSize);
    // Draws a laid-out text with its top-left corner at the current point's origin (0, 0).
    static void show(cairo_t* cairo, PangoLayout* layout);

    PangoContext* context() const { return _context; }

private:
    TextEngine();
    ~TextEngine();

    LayoutPointer buildLayout(const TextStyle& style);
    static std::string keyOf(const TextStyle& style);

    PangoFontMap* _fontMap = nullptr;
    PangoContext* _context = nullptr;
    std::mutex _lock;
    // Most recently used first; a screen's texts fit many times over.
    static constexpr std::size_t keptLayouts = 1024;
    std::list<std::pair<std::string, LayoutPointer>> _layouts;
    std::unordered_map<std::string, std::list<std::pair<std::string, LayoutPointer>>::iterator> _layoutIndex;
};

} // namespace veltrane::render
