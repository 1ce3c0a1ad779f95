#include "Kit/Label.h"

namespace veltrane::kit {

Label::Label()
{
    setUserInteractionEnabled(false);
}

Label::Label(Rect frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

void Label::setText(std::string text)
{
    if (text == _text)
        return;
    _text = std::move(text);
    setNeedsDisplay();
}

void Label::setFont(Font font)
{
    _font = std::move(font);
    setNeedsDisplay();
}

void Label::setTextColor(Color color)
{
    _textColor = color;
    setNeedsDisplay();
}

void Label::setHighlighted(bool highlighted)
{
    _highlighted = highlighted;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    _alignment = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines)
{
    _numberOfLines = lines;
    setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    _lineBreakMode = mode;
    setNeedsDisplay();
}

void Label::setAdjustsFontSizeToFitWidth(bool flag)
{
    _adjustsFontSizeToFitWidth = flag;
    setNeedsDisplay();
}

void Label::setMinimumFontSize(double size)
{
    _minimumFontSize = size;
    setNeedsDisplay();
}

void Label::setShadowColor(std::optional<Color> color)
{
    _shadowColor = color;
    setNeedsDisplay();
}

void Label::setShadowOffset(Size offset)
{
    _shadowOffset = offset;
    setNeedsDisplay();
}

Font Label::displayFont() const
{
    if (!_adjustsFontSizeToFitWidth || _numberOfLines != 1 || frame().width() <= 0 || _text.empty())
        return _font;
    double width = frame().width();
    auto measurer = TextMeasurer::shared();
    double size = _font.pointSize();
    // The platform's floor when no minimum is set.
    double floor = _minimumFontSize > 0 ? _minimumFontSize : 8;
    while (size > floor
        && measurer->measure({ _text, _font.withSize(size), 0, LineBreakMode::Clip, 1 }).width > width + 1e-9)
        size -= 0.5;
    return _font.withSize(std::max(size, floor));
}

Size Label::textSize(double width) const
{
    return TextMeasurer::shared()->measure({ _text, displayFont(), width, _lineBreakMode, _numberOfLines });
}

Size Label::sizeThatFits(Size size) const
{
    // One line never wraps; more lines wrap to the width asked about (or the label's own).
    double width = _numberOfLines == 1 ? 0 : (size.width > 0 ? size.width : frame().width());
    return textSize(width);
}

} // namespace veltrane::kit
