#pragma once

#include "Kit/Font.h"
#include "Kit/TextMeasurer.h"
#include "Kit/View.h"

#include <optional>
#include <string>

namespace veltrane::kit {

enum class TextAlignment { Left, Center, Right };

// One or more lines of text. Measurement goes through the shared TextMeasurer.
class Label : public View {
public:
    Label();
    explicit Label(Rect frame);
    const char* className() const override { return "Label"; }

    const std::string& text() const { return _text; }
    void setText(std::string text);
    const Font& font() const { return _font; }
    void setFont(Font font);
    Color textColor() const { return _textColor; }
    void setTextColor(Color color);
    Color highlightedTextColor() const { return _highlightedTextColor; }
    void setHighlightedTextColor(Color color) { setDrawnValue(_highlightedTextColor, color); }
    bool isHighlighted() const { return _highlighted; }
    void setHighlighted(bool highlighted);
    TextAlignment textAlignment() const { return _alignment; }
    void setTextAlignment(TextAlignment alignment);
    int numberOfLines() const { return _numberOfLines; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return _lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode);
    bool adjustsFontSizeToFitWidth() const { return _adjustsFontSizeToFitWidth; }
    void setAdjustsFontSizeToFitWidth(bool flag);
    double minimumFontSize() const { return _minimumFontSize; }
    void setMinimumFontSize(double size);
    std::optional<Color> shadowColor() const { return _shadowColor; }
    void setShadowColor(std::optional<Color> color);
    Size shadowOffset() const { return _shadowOffset; }
    void setShadowOffset(Size offset);

    // The font the text is drawn in: shrunk (not below the minimum) when shrink-to-fit is on and
    // one line would not fit the width.
    Font displayFont() const;
    // The text's size within `width` (0: unconstrained) as this label breaks it.
    Size textSize(double width) const;
    Size sizeThatFits(Size size) const override;

private:
    std::string _text;
    Font _font = Font::systemFont(Font::labelSize);
    Color _textColor = Color::blackColor();
    Color _highlightedTextColor = Color::whiteColor();
    bool _highlighted = false;
    TextAlignment _alignment = TextAlignment::Left;
    int _numberOfLines = 1;
    LineBreakMode _lineBreakMode = LineBreakMode::TruncateTail;
    bool _adjustsFontSizeToFitWidth = false;
    double _minimumFontSize = 0;
    std::optional<Color> _shadowColor;
    Size _shadowOffset { 0, -1 };
};

} // namespace veltrane::kit
