/*
 * Tracks a pull at the top of a list and shows its progress as text, a turning arrow and a
 * spinner. The owner forwards scrolling to didScroll, which switches between normal and pulled,
 * and asks endDragging whether to refresh; beginLoading and finishLoading then bracket the work.
 * Changes to the list go through its superview pointer, and _ignore keeps the scrolling they cause
 * from being handled as the user's. Without a scroll view as superview, the list is left alone.
 */
#include "Widgets/PullView.h"

#include "Kit/Animation.h"

#include <algorithm>
#include <numbers>

namespace veltrane {

namespace {

    const char* const pullText = "下拉可以更新…";
    const char* const releaseText = "松开立即更新…";
    const char* const loadingText = "加载中…";

    std::shared_ptr<kit::Label> makeLabel(kit::Rect frame, kit::Font font, kit::Color color)
    {
        auto label = kit::make<kit::Label>(frame);
        label->setFont(font);
        label->setTextAlignment(kit::TextAlignment::Center);
        label->setBackgroundColor(kit::Color::clearColor());
        label->setTextColor(color);
        label->setAutoresizingMask(kit::FlexibleWidth);
        return label;
    }

} // namespace

PullView::PullView(kit::Rect frame, std::optional<kit::Color> textColor, int shadowMode, kit::Color shadowColor)
    : kit::View(frame)
    , _textColor(textColor.value_or(kit::Color::rgb255(87, 108, 137)))
{
    // Everything is placed from the bottom edge, which touches the top of the list. With a height
    // of 400, the stamp sits at y 370 and the state text at 352.
    double h = frame.height(), w = frame.width();
    setAutoresizingMask(kit::FlexibleWidth);
    _stampLabel = makeLabel({ 0, h - 30, w, 20 }, kit::Font::systemFont(12), _textColor);
    _stateLabel = makeLabel({ 0, h - 48, w, 20 }, kit::Font::boldSystemFont(13), _textColor);
    if (shadowMode != 0) {
        kit::Size offset { 0, shadowMode == 1 ? -1.0 : 1.0 };
        for (auto* label : { _stampLabel.get(), _stateLabel.get() }) {
            label->setShadowColor(shadowColor);
            label->setShadowOffset(offset);
        }
    }
    addSubview(_stampLabel);
    addSubview(_stateLabel);

    _arrowImage = kit::make<kit::ImageView>(kit::Rect { 25, h - 65, 30, 55 });
    _arrowImage->setImage(kit::Image::named("PullArrow.png"));
    _arrowImage->setContentMode(kit::ContentMode::ScaleAspectFit);
    addSubview(_arrowImage);

    _activityView = kit::make<kit::ActivityIndicatorView>(kit::ActivityIndicatorStyle::Gray);
    _activityView->setFrame({ 25, h - 40, 20, 20 });
    addSubview(_activityView);

    // The old state is still StateInitial here, so this leaves the state text, spinner and arrow
    // as they are and fills only the stamp.
    setState(StateNormal);
}

void PullView::setDelegate(std::weak_ptr<PullViewDelegate> delegate)
{
    _delegate = std::move(delegate);
    // Asks the new delegate for both texts. The old state is no longer StateInitial, so the state
    // text is set as well.
    setState(StateNormal);
}

kit::ScrollView* PullView::list() const
{
    return dynamic_cast<kit::ScrollView*>(superview());
}

void PullView::setState(int state)
{
    int old = _state;
    auto delegate = _delegate.lock();
    std::optional<std::string> text = delegate ? delegate->textForState(*this, state) : std::nullopt;
    if (state == StateLoading) {
        _stateLabel->setText(text.value_or(loadingText));
        kit::Animation::performWithoutAnimation([&] {
            _activityView->startAnimating();
            _arrowImage->setHidden(true);
        });
    } else if (state == StatePulled) {
        _stateLabel->setText(text.value_or(releaseText));
        kit::Animation::animate(
            arrowTurnSeconds, [&] { _arrowImage->setTransform(kit::AffineTransform::rotation(std::numbers::pi)); });
    } else {
        // Only a pull taken back turns the arrow visibly. After loading the arrow was hidden,
        // possibly still upside down, and it is reset below without animation.
        if (old == StatePulled)
            kit::Animation::animate(
                arrowTurnSeconds, [&] { _arrowImage->setTransform(kit::AffineTransform::identity()); });
        std::optional<std::string> stamp = delegate ? delegate->textForStamp(*this, state) : std::nullopt;
        _stampLabel->setText(stamp.value_or(""));
        _stampLabel->setTextColor(state == StateInitial ? kit::Color::redColor() : _textColor);
        if (old != StateInitial) {
            _stateLabel->setText(text.value_or(pullText));
            kit::Animation::performWithoutAnimation([&] {
                _activityView->stopAnimating();
                _arrowImage->setHidden(false);
                // Already at rest after a turn back (which keeps its animation); else snaps there.
                _arrowImage->setTransform(kit::AffineTransform::identity());
            });
        }
    }
    // Stored last, so state() still returns the previous state while the delegate is asked for its
    // texts.
    _state = state;
}

void PullView::didScroll()
{
    kit::ScrollView* scroll = list();
    if (_ignore || !scroll)
        return;
    _ignore = true;
    double y = scroll->contentOffset().y;
    if (_state == StateLoading) {
        // The inset follows the offset during loading: y -40 gives 40, y -100 is capped at 60, and
        // y 30 gives 0, so the strip scrolls away with the list.
        scroll->setContentInset({ std::clamp(-y, 0.0, loadingInset), 0, 0, 0 });
        _ignore = false;
        return;
    }
    if (scroll->isDragging()) {
        if (_state == StateInitial)
            setState(StateNormal);
        // At y -70 the state becomes pulled, and back at -50 it is normal again. At exactly -65
        // neither branch applies and the state stays.
        if (_state == StatePulled && y > -pullThreshold && y < 0)
            setState(StateNormal);
        else if (_state == StateNormal && y < -pullThreshold)
            setState(StatePulled);
        if (scroll->contentInset().top != 0)
            scroll->setContentInset({});
    }
    _ignore = false;
}

bool PullView::endDragging() const
{
    kit::ScrollView* scroll = list();
    // Judges the offset rather than the state, and -65 itself counts. While loading the answer is
    // no, so a second pull cannot start another refresh.
    return scroll && scroll->contentOffset().y <= -pullThreshold && _state != StateLoading;
}

void PullView::adjustListIgnoringScroll(const std::function<void(kit::ScrollView&)>& change)
{
    kit::ScrollView* scroll = list();
    if (!scroll)
        return;
    // Restores the earlier value instead of clearing it, so a call made while scrolling is already
    // ignored does not end that early.
    bool wasIgnoring = _ignore;
    _ignore = true;
    change(*scroll);
    _ignore = wasIgnoring;
}

void PullView::beginLoading()
{
    kit::Animation::animate(beginLoadingSeconds, [&] {
        adjustListIgnoringScroll([](kit::ScrollView& scroll) {
            scroll.setContentInset({ loadingInset, 0, 0, 0 });
            // Inset and offset match, which leaves the 60-point strip in view. The offset's own
            // animation is off because the surrounding block animates it.
            scroll.setContentOffset({ 0, -loadingInset }, kit::Animated::No);
        });
    });
    setState(StateLoading);
}

void PullView::fold()
{
    // Closes the strip without changing the state. After a touch during loading, the view
    // therefore stays in StateLoading until finishLoading, and the next scroll sets the inset
    // again from the offset.
    kit::Animation::animate(
        foldSeconds, [&] { adjustListIgnoringScroll([](kit::ScrollView& scroll) { scroll.setContentInset({}); }); });
}

void PullView::finishLoading()
{
    fold();
    setState(StateNormal);
}

void PullView::touchesBegan(const kit::Touch&)
{
    fold();
}

} // namespace veltrane
