/*
 * Keeps a paged view and a row of dots on the same page in both directions. A page turn reaches
 * the dots through loadPages, and a tap on the dots goes back through setCurrentPage into the base
 * class's scrolling. Because the dots sit in the superview, the move hooks and the destructor
 * attach and detach them by hand, with _hasParent recording whether they are attached.
 */
#include "Widgets/PageControlScrollView.h"

namespace veltrane {

PageControlScrollView::PageControlScrollView(kit::Rect frame, double leftRightPad)
    : PredictScrollView(frame, leftRightPad)
    , _pageCtrl(
          kit::make<SuperPageControl>(kit::Rect { frame.x(), frame.height() - dotsHeight, frame.width(), dotsHeight }))
{
    _pageCtrl->setAutoresizingMask(kit::FlexibleWidth);
    _pageCtrl->setNumberOfPages(0);
    _pageCtrl->setCurrentPage(0);
    _pageCtrl->setHidesForSinglePage(true);
}

PageControlScrollView::~PageControlScrollView()
{
    // The dots are the superview's child; take them along.
    if (_hasParent)
        _pageCtrl->removeFromSuperview();
}

void PageControlScrollView::setNumberOfPages(unsigned count)
{
    PredictScrollView::setNumberOfPages(count);
    _pageCtrl->setNumberOfPages(static_cast<int>(count));
}

void PageControlScrollView::loadPages()
{
    PredictScrollView::loadPages();
    _pageCtrl->setCurrentPage(currentPage());
}

void PageControlScrollView::setCurrentPage()
{
    setCurrentPage(_pageCtrl->currentPage());
}

void PageControlScrollView::alignDotsToRight()
{
    kit::Rect dots = _pageCtrl->frame();
    if (dots.x() != 0)
        return;
    // The width comes from the page count, so set that first. In a strip 320 wide with dots
    // needing 60, x becomes 320 - 60 - 10 = 250, and the check above then makes a repeated call do
    // nothing.
    double width = kit::PageControl::sizeForNumberOfPages(_pageCtrl->numberOfPages()).width;
    _pageCtrl->setFrame({ dots.width() - width - 10, dots.y(), width, dots.height() });
    _pageCtrl->setAutoresizingMask(kit::FlexibleLeftMargin | kit::FlexibleTopMargin);
}

void PageControlScrollView::willMoveToSuperview(kit::View* newSuperview)
{
    PredictScrollView::willMoveToSuperview(newSuperview);
    // The dots leave the old superview here; didMoveToSuperview adds them to the new one, if there
    // is one.
    if (_hasParent) {
        _pageCtrl->removeFromSuperview();
        _hasParent = false;
    }
}

void PageControlScrollView::didMoveToSuperview()
{
    PredictScrollView::didMoveToSuperview();
    if (!superview())
        return;
    if (!_dotsWired) {
        // Wired here rather than at construction: only now is there a handle the dots may hold.
        _pageCtrl->addTarget(
            self<PageControlScrollView>(), &PageControlScrollView::setCurrentPage, kit::ControlEventValueChanged);
        _dotsWired = true;
    }
    superview()->addSubview(_pageCtrl);
    _hasParent = true;
}

} // namespace veltrane
