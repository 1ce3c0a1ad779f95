/*
 * Switches one view between hidden, a spinner, and a message with an optional retry button. Each
 * state change sets the visibility of the parts and replaces or drops the stored retry action,
 * which the button looks up at the moment it is tapped. Layout centres the spinner and stacks the
 * button under the measured text.
 */
#include "Widgets/LoadStateView.h"

#include <algorithm>

namespace veltrane {

LoadStateView::LoadStateView(kit::Rect frame)
    : View(frame)
    , _indicator(kit::make<kit::ActivityIndicatorView>(kit::ActivityIndicatorStyle::Gray))
    , _label(kit::make<kit::Label>())
    , _retry(kit::make<kit::Button>(kit::ButtonType::RoundedRect))
{
    setBackgroundColor(kit::Color::clearColor());
    setHidden(true);
    _label->setFont(kit::Font::systemFont(15));
    _label->setTextColor(kit::Color::darkGrayColor());
    _label->setTextAlignment(kit::TextAlignment::Center);
    _label->setNumberOfLines(0);
    _label->setLineBreakMode(kit::LineBreakMode::WordWrap);
    _label->setBackgroundColor(kit::Color::clearColor());
    _retry->setTitle(retryTitle);
    // The button lives inside this view, so it never outlives the view it calls back.
    _retry->addAction(
        [this](kit::Control&) {
            // Runs a copy, because the action may call showLoading or clear, which empty
            // _retryAction while it is still executing.
            if (auto action = _retryAction)
                action();
        },
        kit::ControlEventTouchUpInside);
    addSubview(_indicator);
    addSubview(_label);
    addSubview(_retry);
}

void LoadStateView::showLoading()
{
    setHidden(false);
    _label->setHidden(true);
    _retry->setHidden(true);
    _retryAction = {};
    _indicator->startAnimating();
    setNeedsLayout();
}

void LoadStateView::showMessage(const std::string& text, std::function<void()> retry)
{
    setHidden(false);
    _indicator->stopAnimating();
    _label->setText(text);
    _label->setHidden(false);
    _retryAction = std::move(retry);
    // Tested after the move into the member; without an action the button stays hidden.
    _retry->setHidden(!_retryAction);
    setNeedsLayout();
    // Laid out at once too, so the frames already fit the new text when this returns.
    layoutSubviews();
}

void LoadStateView::clear()
{
    _indicator->stopAnimating();
    _retryAction = {};
    setHidden(true);
}

void LoadStateView::layoutSubviews()
{
    kit::Rect b = bounds();
    kit::Size spinner = _indicator->frame().size;
    _indicator->setFrame({ (b.width() - spinner.width) / 2, lineTop, spinner.width, spinner.height });
    // A view narrower than both insets gives a width of 0, not a negative one.
    double width = std::max(0.0, b.width() - 2 * sideInset);
    // Empty text takes no height, which puts the button 12 below lineTop.
    double height = _label->text().empty() ? 0 : _label->sizeThatFits({ width, 0 }).height;
    _label->setFrame({ sideInset, lineTop, width, height });
    _retry->setFrame({ (b.width() - retryWidth) / 2, lineTop + height + 12, retryWidth, retryHeight });
}

} // namespace veltrane
