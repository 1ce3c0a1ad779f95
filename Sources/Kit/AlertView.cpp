/*
 * Shows a question box over the key window and reports which button was pressed. The constructor
 * builds the box, labels and buttons; show() connects the buttons, adds the view to the window and
 * lays it out. A tap tells the delegate, then dismisses the alert, which tells the delegate again.
 * _visible makes a second show() or dismissal do nothing.
 */
#include "Kit/AlertView.h"

#include "Kit/Window.h"

#include <algorithm>

namespace veltrane::kit {

namespace {
    constexpr double boxWidth = 284;
    constexpr double buttonHeight = 43;
    constexpr double padding = 16;
} // namespace

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
    std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : _title(std::move(title))
    , _message(std::move(message))
    , _delegate(std::move(delegate))
    , _box(std::make_shared<View>())
    , _titleLabel(std::make_shared<Label>())
    , _messageLabel(std::make_shared<Label>())
{
    // An empty cancel title means no cancel button: _cancelIndex stays -1 and the other titles
    // start at index 0.
    if (!cancelButtonTitle.empty()) {
        _cancelIndex = 0;
        _buttonTitles.push_back(std::move(cancelButtonTitle));
    }
    for (auto& other : otherButtonTitles)
        _buttonTitles.push_back(std::move(other));
    setBackgroundColor(Color::white(0, 0.4));
    setAutoresizingMask(FlexibleSize);
    _box->setBackgroundColor(Color::rgb(0.05, 0.12, 0.3, 0.9));
    _box->mutableLayer().cornerRadius = 10;
    _box->mutableLayer().borderWidth = 2;
    _box->mutableLayer().borderColor = Color::whiteColor();
    _titleLabel->setText(_title);
    _titleLabel->setFont(Font::boldSystemFont(18));
    _titleLabel->setTextColor(Color::whiteColor());
    _titleLabel->setTextAlignment(TextAlignment::Center);
    _titleLabel->setNumberOfLines(0);
    _messageLabel->setText(_message);
    _messageLabel->setFont(Font::systemFont(16));
    _messageLabel->setTextColor(Color::whiteColor());
    _messageLabel->setTextAlignment(TextAlignment::Center);
    _messageLabel->setNumberOfLines(0);
    addSubview(_box);
    _box->addSubview(_titleLabel);
    _box->addSubview(_messageLabel);
    // One button per title, in the same order, so a check against numberOfButtons() also covers
    // _buttons.
    for (int i = 0; i < numberOfButtons(); ++i) {
        auto button = std::make_shared<Button>(ButtonType::Custom);
        button->setTitle(_buttonTitles[i]);
        button->setBackgroundColor(Color::white(1, 0.2));
        button->mutableLayer().cornerRadius = 6;
        _box->addSubview(button);
        _buttons.push_back(button);
    }
}

std::string AlertView::buttonTitleAtIndex(int index) const
{
    return index >= 0 && index < numberOfButtons() ? _buttonTitles[index] : std::string();
}

std::shared_ptr<Button> AlertView::buttonAtIndex(int index) const
{
    return index >= 0 && index < numberOfButtons() ? _buttons[index] : nullptr;
}

void AlertView::show()
{
    Window* window = Window::keyWindow();
    if (!window || _visible)
        return;
    // Wire the buttons now that the alert is shared (it is always made with make_shared).
    std::weak_ptr<View> weak = weak_from_this();
    for (int i = 0; i < numberOfButtons(); ++i) {
        // An alert can be shown again after dismissal; without clearing, each show would add one
        // more action and a single tap would be reported several times.
        _buttons[i]->removeAllTargets();
        // The action holds the alert weakly because the alert owns its buttons: a strong pointer
        // would form a cycle.
        _buttons[i]->addAction(
            [weak, i](Control&) {
                if (auto self = std::static_pointer_cast<AlertView>(weak.lock()))
                    self->buttonTapped(i);
            },
            ControlEventTouchUpInside);
    }
    _visible = true;
    setFrame(window->bounds());
    window->endEditing();
    window->addSubview(shared_from_this());
    layoutSubviews();
}

void AlertView::buttonTapped(int index)
{
    // The delegate may dismiss the alert itself or drop its own reference to it; the dismissal
    // below then finds _visible false and does nothing.
    auto keepAlive = shared_from_this();
    if (auto d = _delegate.lock())
        d->clickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

void AlertView::dismissWithClickedButtonIndex(int index, bool)
{
    if (!_visible)
        return;
    auto keepAlive = shared_from_this();
    // Cleared before the delegate is called, so that a nested dismissal returns at once.
    _visible = false;
    removeFromSuperview();
    if (auto d = _delegate.lock())
        d->didDismissWithButtonIndex(*this, index);
}

void AlertView::layoutSubviews()
{
    double inner = boxWidth - 2 * padding;
    double y = padding;
    Size title = _titleLabel->sizeThatFits({ inner, 0 });
    _titleLabel->setFrame({ padding, y, inner, title.height });
    y += title.height + (_message.empty() ? 0 : 8);
    Size message = _message.empty() ? Size {} : _messageLabel->sizeThatFits({ inner, 0 });
    _messageLabel->setFrame({ padding, y, inner, message.height });
    y += message.height + padding;
    // Two buttons sit side by side, otherwise they stack (cancel last).
    int count = numberOfButtons();
    if (count == 2) {
        // (252 - 10) / 2 = 121 each: the buttons start at 16 and 147, and the second ends at 268,
        // one padding short of the box's edge.
        double w = (inner - 10) / 2;
        _buttons[0]->setFrame({ padding, y, w, buttonHeight });
        _buttons[1]->setFrame({ padding + w + 10, y, w, buttonHeight });
        y += buttonHeight + padding;
    } else {
        for (int i = 0; i < count; ++i) {
            // With a cancel button and three in all, indexes 0, 1, 2 take slots 2, 0, 1; the index
            // reported on a tap stays the same.
            int slot = (_cancelIndex == 0 && count > 1) ? (i == 0 ? count - 1 : i - 1) : i;
            _buttons[i]->setFrame({ padding, y + slot * (buttonHeight + 8), inner, buttonHeight });
        }
        // The last button has no gap under it: three add 3 * 51 - 8 + 16 = 161, and none adds only
        // the padding.
        y += count * (buttonHeight + 8) - (count ? 8 : 0) + padding;
    }
    Rect b = bounds();
    // A box taller than the view starts at its top edge instead of above it.
    _box->setFrame({ (b.width() - boxWidth) / 2, std::max(0.0, (b.height() - y) / 2), boxWidth, y });
}

} // namespace veltrane::kit
