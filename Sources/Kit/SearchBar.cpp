/*
 * Wraps one text field in a bar and turns the field's control events into delegate calls. The
 * constructor points a shared relay at the bar before it wires the field. Each handler reaches the
 * bar through that relay and locks the delegate only when an event arrives, so a delegate set
 * later or already gone needs no rewiring.
 */
#include "Kit/SearchBar.h"

namespace veltrane::kit {

SearchBar::SearchBar()
    : SearchBar(Rect { 0, 0, 320, standardHeight })
{
}

SearchBar::SearchBar(Rect frame)
    : View(frame)
    , _field(std::make_shared<TextField>())
{
    setBackgroundColor(standardColor());
    _field->setBorderStyle(TextBorderStyle::RoundedRect);
    _field->setReturnKeyType(ReturnKeyType::Search);
    _field->setBackgroundColor(Color::whiteColor());
    _relay->bar = this;
    wireField();
    addSubview(_field);
    layoutSubviews();
}

SearchBar::~SearchBar()
{
    // A caller may still hold the field from textField(). With this cleared and the relay then
    // released, its handlers find no bar and do nothing.
    _relay->bar = nullptr;
}

void SearchBar::wireField()
{
    // Captured weakly, so the handlers stored in the field neither own the relay nor hold a raw
    // pointer to the bar.
    std::weak_ptr<Relay> relay = _relay;
    auto withBar = [relay](auto body) {
        return [relay, body](Control&) {
            if (auto r = relay.lock(); r && r->bar)
                body(*r->bar);
        };
    };
    _field->addAction(withBar([](SearchBar& bar) {
        if (auto d = bar._delegate.lock())
            d->searchBarTextDidBeginEditing(bar);
    }),
        ControlEventEditingDidBegin);
    _field->addAction(withBar([](SearchBar& bar) {
        if (auto d = bar._delegate.lock())
            d->searchBarTextDidEndEditing(bar);
    }),
        ControlEventEditingDidEnd);
    _field->addAction(withBar([](SearchBar& bar) {
        if (auto d = bar._delegate.lock())
            d->textDidChange(bar, bar.text());
    }),
        ControlEventEditingChanged);
    // Return is the search key: the delegate decides what happens to the keyboard.
    _field->addAction(withBar([](SearchBar& bar) {
        if (auto d = bar._delegate.lock())
            d->searchBarSearchButtonClicked(bar);
    }),
        ControlEventEditingDidEndOnExit);
}

Color SearchBar::standardColor()
{
    return Color::rgb(0.69, 0.74, 0.8);
}

void SearchBar::setTintColor(std::optional<Color> color)
{
    // The optional is stored as given, so tintColor() still reports nothing while the background
    // shows the standard colour.
    _tint = color;
    setBackgroundColor(color.value_or(standardColor()));
}

void SearchBar::layoutSubviews()
{
    Rect b = bounds();
    double right = b.width() - 8;
    if (_cancelButton && !_cancelButton->isHidden()) {
        _cancelButton->setFrame({ b.width() - 66, (b.height() - 30) / 2, 60, 30 });
        right = b.width() - 72;
    }
    // With right at 312 in a bar 44 high, the field is 304 wide and starts at y 6.5. The max keeps
    // the width from going negative in a very narrow bar.
    _field->setFrame({ 8, (b.height() - 31) / 2, std::max(0.0, right - 8), 31 });
}

} // namespace veltrane::kit
