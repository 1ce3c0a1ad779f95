/*
 * Holds the content view and the bar, lays them out and reports to the window how much of its
 * bottom the bar covers. The setters swap subviews and ask for layout, and layoutSubviews then
 * sets the frames. Whether the bar counts as hidden is kept in _hiddenTabbar and not read from its
 * alpha, so the reported height changes at once while the fade still runs.
 */
#include "Shell/BCTabBarView.h"

#include "Kit/Animation.h"
#include "Kit/Window.h"

namespace veltrane {

using namespace kit;

BCTabBarView::BCTabBarView(Rect frame)
    : View(frame)
{
}

void BCTabBarView::setTabBar(std::shared_ptr<BCTabBar> tabBar)
{
    if (_tabBar == tabBar)
        return;
    // A bar that has since moved to another parent is left there.
    if (_tabBar && _tabBar->superview() == this)
        _tabBar->removeFromSuperview();
    _tabBar = std::move(tabBar);
    if (_tabBar)
        addSubview(_tabBar);
    setNeedsLayout();
}

void BCTabBarView::setContentView(std::shared_ptr<View> contentView)
{
    if (contentView && contentView->superview() == this) {
        // Already put in by its controller's container: only behind the bar it goes.
        if (_contentView != contentView && _contentView && _contentView->superview() == this)
            _contentView->removeFromSuperview();
        _contentView = std::move(contentView);
        sendSubviewToBack(_contentView.get());
    } else {
        replaceSubviewInSlot(_contentView, std::move(contentView), SlotPlacement::Back);
    }
    setNeedsLayout();
    // Lays out at once, so the new content has its full height when this returns.
    layoutIfNeeded();
}

void BCTabBarView::setHiddenTabbar(bool hidden)
{
    _hiddenTabbar = hidden;
    tellWindowWhatTheBarCovers();
    if (!_tabBar)
        return;
    if (hidden) {
        auto bar = _tabBar;
        Animation::animate(hideFadeSeconds, [&] { bar->setAlpha(0); });
    } else {
        // Back at once: a fade still running gives way to the opaque bar.
        _tabBar->removeAllAnimations();
        Animation::performWithoutAnimation([&] { _tabBar->setAlpha(1); });
    }
}

void BCTabBarView::didMoveToWindow()
{
    tellWindowWhatTheBarCovers();
}

// Reports 49 or 0. Without a window nothing is sent, which is why didMoveToWindow repeats the
// report.
void BCTabBarView::tellWindowWhatTheBarCovers()
{
    if (auto* shown = window())
        shown->setObscuredBottomHeight(_tabBar && !_hiddenTabbar ? BCTabBar::height : 0);
}

void BCTabBarView::layoutSubviews()
{
    tellWindowWhatTheBarCovers();
    Rect b = bounds();
    if (_contentView) {
        Rect content = _contentView->frame();
        // Only the height follows the bounds; the content keeps its own origin and width.
        _contentView->setFrame({ content.x(), content.y(), content.width(), b.height() });
    }
    if (_tabBar)
        _tabBar->setFrame({ 0, b.height() - BCTabBar::height, b.width(), BCTabBar::height });
}

} // namespace veltrane
