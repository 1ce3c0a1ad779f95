/*
 * Shows a box with a spinner or custom view and two labels over another view, fades it in and out,
 * and can take itself off its superview afterwards. The setters that affect the layout run
 * layoutSubviews at once, so boxFrame is current when they return. Hiding goes through an optional
 * delay timer, then a fade timer, and ends in finishHiding; _showing and the two timers decide
 * whether a hide still counts.
 */
#include "Kit/ProgressHUD.h"

#include "Platform/RunLoop.h"

#include <algorithm>

namespace veltrane::kit {

namespace {
    constexpr double padding = 4;
    constexpr double minimumBoxSide = 0;
} // namespace

ProgressHUD::ProgressHUD(Rect frame)
    : View(frame)
    , _label(std::make_shared<Label>())
    , _details(std::make_shared<Label>())
    , _indicator(std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge))
{
    setAutoresizingMask(FlexibleSize);
    setOpaque(false);
    // Starts transparent; nothing shows until show() raises the alpha to 1.
    setAlpha(0);
    _label->setFont(Font::boldSystemFont(16));
    _label->setTextColor(Color::whiteColor());
    _label->setTextAlignment(TextAlignment::Center);
    _details->setFont(Font::boldSystemFont(12));
    _details->setTextColor(Color::whiteColor());
    _details->setTextAlignment(TextAlignment::Center);
    _details->setNumberOfLines(0);
    addSubview(_indicator);
    addSubview(_label);
    addSubview(_details);
    _indicator->startAnimating();
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(View& view, bool animated)
{
    auto hud = std::make_shared<ProgressHUD>(view.bounds());
    view.addSubview(hud);
    hud->show(animated);
    return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(View& view)
{
    // Later subviews lie on top, so the walk from the back meets the topmost overlay first.
    const auto& subviews = view.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(*it))
            return hud;
    return nullptr;
}

bool ProgressHUD::hideHUDForView(View& view, bool animated)
{
    auto hud = HUDForView(view);
    if (!hud)
        return false;
    // Set before hiding, because an unanimated hide runs finishHiding, which reads this flag,
    // inside the call.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(animated);
    return true;
}

void ProgressHUD::setMode(ProgressHUDMode mode)
{
    _mode = mode;
    setNeedsLayout();
    layoutSubviews();
}

void ProgressHUD::setLabelText(std::string text)
{
    _label->setText(std::move(text));
    layoutSubviews();
}

void ProgressHUD::setDetailsLabelText(std::string text)
{
    _details->setText(std::move(text));
    layoutSubviews();
}

void ProgressHUD::setCustomView(std::shared_ptr<View> view)
{
    replaceSubviewInSlot(_customView, std::move(view));
    layoutSubviews();
}

void ProgressHUD::setMargin(double margin)
{
    _margin = margin;
    layoutSubviews();
}

void ProgressHUD::setBoxBottomLimit(std::optional<double> limit)
{
    _boxBottomLimit = limit;
    layoutSubviews();
}

void ProgressHUD::setYOffset(double offset)
{
    _yOffset = offset;
    layoutSubviews();
}

void ProgressHUD::show(bool animated)
{
    // Both timers must go first: a delayed hide or the end of an earlier fade could otherwise
    // remove the overlay that is being shown again.
    _hideTimer.cancel();
    _fadeTimer.cancel();
    _showing = true;
    layoutSubviews();
    if (animated)
        Animation::animate(fadeDuration, [&] { setAlpha(1); });
    else
        Animation::performWithoutAnimation([&] { setAlpha(1); });
}

void ProgressHUD::hide(bool animated)
{
    _hideTimer.cancel();
    // A second hide while the fade runs returns here, even an unanimated one, so the first fade
    // timer finishes the job and the handler runs once.
    if (!_showing)
        return;
    _showing = false;
    if (!animated) {
        Animation::performWithoutAnimation([&] { setAlpha(0); });
        finishHiding();
        return;
    }
    Animation::animate(fadeDuration, [&] { setAlpha(0); });
    // The timer holds only a weak reference, so a waiting fade does not keep a released overlay
    // alive.
    std::weak_ptr<View> weak = weak_from_this();
    _fadeTimer = RunLoop::main().schedule(fadeDuration, [weak] {
        if (auto self = std::static_pointer_cast<ProgressHUD>(weak.lock()))
            self->finishHiding();
    });
}

void ProgressHUD::hide(bool animated, double afterDelay)
{
    std::weak_ptr<View> weak = weak_from_this();
    // Calling show() or hide(animated) before the delay is over cancels this timer.
    _hideTimer = RunLoop::main().schedule(afterDelay, [weak, animated] {
        if (auto self = std::static_pointer_cast<ProgressHUD>(weak.lock()))
            self->hide(animated);
    });
}

void ProgressHUD::finishHiding()
{
    // Removal may drop the superview's reference, the last one; this one keeps the members valid
    // until the handler returns.
    auto keepAlive = weak_from_this().lock();
    if (_removeOnHide)
        removeFromSuperview();
    // The copy lets the handler replace or clear itself through setHiddenHandler while it runs.
    if (auto handler = _hiddenHandler)
        handler();
}

void ProgressHUD::layoutSubviews()
{
    Rect b = bounds();
    // Two margins lie inside the box and two outside: with a width of 320 and a margin of 20, text
    // gets at most 240 and a box sized by text at most 280.
    double maxWidth = b.width() - 4 * _margin;
    std::shared_ptr<View> top;
    if (_mode == ProgressHUDMode::Indeterminate || _mode == ProgressHUDMode::Determinate)
        top = _indicator;
    else if (_mode == ProgressHUDMode::CustomView)
        top = _customView;
    // A determinate overlay draws its progress where the spinner would be.
    _indicator->setHidden(top != _indicator || _mode == ProgressHUDMode::Determinate);
    if (_customView)
        _customView->setHidden(top != _customView);

    // Text mode, or custom mode before a view is set, has no top view and gives it no height.
    Size topSize = top ? top->frame().size : Size {};
    // A label of one line is cut at the box's width; one of more lines wraps within it.
    bool wraps = _label->numberOfLines() != 1;
    Size labelSize = _label->text().empty() ? Size {} : _label->sizeThatFits({ wraps ? maxWidth : 0, 0 });
    labelSize.width = std::min(labelSize.width, maxWidth);
    Size detailsSize = _details->text().empty() ? Size {} : _details->sizeThatFits({ maxWidth, 0 });
    double width = std::max({ topSize.width, labelSize.width, detailsSize.width }) + 2 * _margin;
    double height = topSize.height + labelSize.height + detailsSize.height + 2 * _margin;
    if (topSize.height > 0 && labelSize.height > 0)
        height += padding;
    // With a spinner and details but no label, one padding is added here, and one is likewise
    // added below when the details are placed.
    if (detailsSize.height > 0 && (labelSize.height > 0 || topSize.height > 0))
        height += padding;
    width = std::max(width, minimumBoxSide);
    double boxTop = (b.height() - height) / 2 + _yOffset;
    // The limit beats the centre and offset, and the overlay's top edge beats the limit: a box 100
    // high with a limit of 60 would start at -40 and is put at 0.
    if (_boxBottomLimit)
        boxTop = std::max(0.0, std::min(boxTop, *_boxBottomLimit - height));
    setDrawnValue(_box, Rect { (b.width() - width) / 2, boxTop, width, height });

    double y = _box.y() + _margin;
    if (top) {
        top->setFrame({ _box.midX() - topSize.width / 2, y, topSize.width, topSize.height });
        y += topSize.height + (labelSize.height > 0 ? padding : 0);
    }
    _label->setFrame({ _box.midX() - labelSize.width / 2, y, labelSize.width, labelSize.height });
    y += labelSize.height + (detailsSize.height > 0 ? padding : 0);
    _details->setFrame({ _box.midX() - detailsSize.width / 2, y, detailsSize.width, detailsSize.height });
}

} // namespace veltrane::kit
