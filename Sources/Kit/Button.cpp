/*
 * A button made of a background image, an image and a title, each chosen by the control's current
 * state. Setters store values per state and call refresh(), which looks up the values for the
 * state, hands them to the three subviews and asks for layout. Layout then centres image and title
 * as one row.
 */
#include "Kit/Button.h"

#include <algorithm>

namespace veltrane::kit {

namespace {
    Size standardSize(ButtonType type)
    {
        switch (type) {
        case ButtonType::DetailDisclosure:
        case ButtonType::InfoLight:
        case ButtonType::InfoDark:
        case ButtonType::ContactAdd:
            return { 22, 22 };
        default:
            // The other types have no size of their own; the caller sets a frame or asks
            // sizeThatFits().
            return { 0, 0 };
        }
    }
} // namespace

Button::Button(ButtonType type)
    : Button(type, Rect { { 0, 0 }, standardSize(type) })
{
}

Button::Button(ButtonType type, Rect frame)
    : Control(frame)
    , _type(type)
    , _titleLabel(std::make_shared<Label>())
    , _imageView(std::make_shared<ImageView>())
    , _backgroundView(std::make_shared<ImageView>())
{
    _titleLabel->setFont(Font::boldSystemFont(15));
    _titleLabel->setTextAlignment(TextAlignment::Center);
    _titleLabel->setLineBreakMode(LineBreakMode::TruncateMiddle);
    _titleLabel->setHidden(true);
    _imageView->setContentMode(ContentMode::Center);
    _backgroundView->setContentMode(ContentMode::ScaleToFill);
    // The background goes in first, to lie behind the image and the title.
    addSubview(_backgroundView);
    addSubview(_imageView);
    addSubview(_titleLabel);
    if (type == ButtonType::RoundedRect) {
        setBackgroundColor(Color::whiteColor());
        mutableLayer().cornerRadius = 8;
        mutableLayer().borderWidth = 1;
        mutableLayer().borderColor = Color::lightGrayColor();
        _titleColors[ControlStateNormal] = Color::rgb(0.196, 0.31, 0.522);
        _titleColors[ControlStateHighlighted] = Color::whiteColor();
        // A disabled rounded button greys its title, as the platform's does.
        _titleColors[ControlStateDisabled] = Color::white(0.5, 0.6);
    } else {
        _titleColors[ControlStateNormal] = Color::whiteColor();
    }
    // Needed even with no content set: it hides the empty parts and applies the normal title
    // colour.
    refresh();
}

template <class T> std::optional<T> Button::lookup(const std::map<unsigned, T>& values, unsigned state)
{
    // Exact state first, then the single flags in the platform's order, then normal.
    if (auto found = values.find(state); found != values.end())
        return found->second;
    // For highlighted plus selected with no exact entry, a highlighted value wins over a selected
    // one, and normal is used only if both are absent.
    for (unsigned flag : { ControlStateDisabled, ControlStateHighlighted, ControlStateSelected })
        if (state & flag)
            if (auto found = values.find(flag); found != values.end())
                return found->second;
    if (auto found = values.find(ControlStateNormal); found != values.end())
        return found->second;
    return std::nullopt;
}

void Button::setTitle(std::string title, unsigned state)
{
    _titles[state] = std::move(title);
    refresh();
}

void Button::setTitleColor(Color color, unsigned state)
{
    _titleColors[state] = color;
    refresh();
}

void Button::setImage(Image image, unsigned state)
{
    _images[state] = std::move(image);
    refresh();
}

void Button::setBackgroundImage(Image image, unsigned state)
{
    _backgroundImages[state] = std::move(image);
    refresh();
}

std::string Button::titleForState(unsigned state) const
{
    return lookup(_titles, state).value_or("");
}

Color Button::titleColorForState(unsigned state) const
{
    // White is the last resort, for when not even a normal colour is found.
    return lookup(_titleColors, state).value_or(Color::whiteColor());
}

Image Button::imageForState(unsigned state) const
{
    return lookup(_images, state).value_or(Image());
}

Image Button::backgroundImageForState(unsigned state) const
{
    return lookup(_backgroundImages, state).value_or(Image());
}

void Button::refresh()
{
    // Reads the state once, so that all parts match. Anything that changes the state or the stored
    // values has to end here, or the button keeps showing the old look.
    unsigned s = state();
    _titleLabel->setText(titleForState(s));
    _titleLabel->setTextColor(titleColorForState(s));
    _titleLabel->setHidden(_titleLabel->text().empty());
    _imageView->setImage(imageForState(s));
    _imageView->setHidden(_imageView->image().isEmpty());
    _backgroundView->setImage(backgroundImageForState(s));
    _backgroundView->setHidden(_backgroundView->image().isEmpty());
    setNeedsLayout();
}

void Button::layoutSubviews()
{
    Rect content = bounds();
    _backgroundView->setFrame(content);
    Size imageSize = _imageView->image().size();
    Size titleSize = _titleLabel->text().empty() ? Size {} : _titleLabel->sizeThatFits({});
    // The image keeps its full size and the title gives way: in a width of 100 with an image of
    // 30, a title of 90 is cut to 70. A title of 40 fits, so the image starts at 15 and the title
    // at 45.
    titleSize.width = std::min(titleSize.width, std::max(0.0, content.width() - imageSize.width));
    // The image and the title side by side, centred together.
    double x = content.x() + (content.width() - imageSize.width - titleSize.width) / 2;
    _imageView->setFrame(
        { x, content.y() + (content.height() - imageSize.height) / 2, imageSize.width, imageSize.height });
    _titleLabel->setFrame({ x + imageSize.width, content.y() + (content.height() - titleSize.height) / 2,
        titleSize.width, titleSize.height });
}

Size Button::sizeThatFits(Size) const
{
    // The proposed size is ignored. An image of 20 by 20, text of 50 by 18 and a background of 60
    // by 30 give 70 by 30.
    Size background = backgroundImageForState(state()).size();
    Size image = imageForState(state()).size();
    std::string title = titleForState(state());
    Size text = title.empty() ? Size {} : TextMeasurer::sizeOfText(title, _titleLabel->font());
    double width = image.width + text.width;
    double height = std::max(image.height, text.height);
    return { std::max(width, background.width), std::max(height, background.height) };
}

void Button::setEnabled(bool enabled)
{
    // The base class goes first because refresh() reads the state it sets; the two setters below
    // keep the same order.
    Control::setEnabled(enabled);
    refresh();
}

void Button::setSelected(bool selected)
{
    Control::setSelected(selected);
    refresh();
}

void Button::setHighlighted(bool highlighted)
{
    Control::setHighlighted(highlighted);
    refresh();
}

std::shared_ptr<View> Button::hitTest(Point point)
{
    // The button's own parts never take the finger.
    if (isHidden() || !isUserInteractionEnabled() || alpha() < 0.01 || !pointInside(point))
        return nullptr;
    // Returning the button itself keeps touches on the title or image from going to those
    // subviews. Being disabled is not tested, so a disabled button still takes the touch.
    return shared_from_this();
}

} // namespace veltrane::kit
