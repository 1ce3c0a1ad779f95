#include "Widgets/LoadingMoreFooterView.h"

namespace veltrane {

LoadingMoreFooterView::LoadingMoreFooterView(kit::Rect frame)
    : kit::View(frame)
    , _savedFrame(frame)
{
    setBackgroundColor(kit::Color::clearColor());
    _textLabel = kit::make<kit::Label>(kit::Rect { { 0, 0 }, frame.size });
    _textLabel->setText("没有更多了");
    _textLabel->setTextAlignment(kit::TextAlignment::Center);
    _textLabel->setTextColor(kit::Color::darkGrayColor());
    _textLabel->setBackgroundColor(kit::Color::clearColor());
    addSubview(_textLabel);

    _activityView = kit::make<kit::ActivityIndicatorView>(kit::ActivityIndicatorStyle::Gray);
    _activityView->setHidesWhenStopped(true);
    _activityView->setCenter({ frame.width() / 2, frame.height() / 2 });
    addSubview(_activityView);
}

void LoadingMoreFooterView::setFrame(kit::Rect frame)
{
    // A table lays its footer out at the height it has: while collapsed that is 0, which must not
    // become the height the footer takes back when paging starts again.
    double height = _enabled ? frame.height() : _savedFrame.height();
    _savedFrame = { frame.origin, { frame.width(), height } };
    kit::View::setFrame(frame);
}

void LoadingMoreFooterView::setEnabled(bool enabled)
{
    _enabled = enabled;
    if (enabled) {
        kit::View::setFrame(_savedFrame);
        // Centred again rather than autoresized: margins scaled through a zero frame are lost.
        _activityView->setCenter({ _savedFrame.width() / 2, _savedFrame.height() / 2 });
        _activityView->startAnimating();
        _textLabel->setHidden(true);
    } else {
        // The label keeps its size: only the footer's own frame collapses.
        kit::View::setFrame({});
        _activityView->stopAnimating();
        _textLabel->setHidden(false);
        _textLabel->setText("没有更多了");
    }
}

} // namespace veltrane
