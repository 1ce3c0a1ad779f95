#pragma once

#include "Kit/Font.h"
#include "Kit/Geometry.h"

#include <memory>
#include <string>

namespace veltrane::kit {

enum class LineBreakMode { WordWrap, CharacterWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

// What a text needs: in `font`, no wider than `width` (0: unconstrained), broken by `mode`, in at most
// `numberOfLines` lines (0: any number).
struct TextMeasureRequest {
    std::string text;
    Font font;
    double width = 0;
    LineBreakMode mode = LineBreakMode::WordWrap;
    int numberOfLines = 0;
};

// Measures text for labels, sizeToFit and wrapped heights. The renderer installs the real one
// (Pango); the built-in fallback is deterministic so that Kit runs alone.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual Size measure(const TextMeasureRequest& request) const = 0;

    static std::shared_ptr<TextMeasurer> shared();
    static void setShared(std::shared_ptr<TextMeasurer> measurer);

    // Shorthand for the common call.
    static Size sizeOfText(const std::string& text, const Font& font, double width = 0,
        LineBreakMode mode = LineBreakMode::WordWrap, int numberOfLines = 0);
};

// A fixed-advance measurer: every code point below U+0800 is 0.55 em wide, wider ones 1 em; lines are
// 1.2 em high; words wrap at spaces, CJK anywhere.
class FallbackTextMeasurer final : public TextMeasurer {
public:
    Size measure(const TextMeasureRequest& request) const override;
};

} // namespace veltrane::kit
