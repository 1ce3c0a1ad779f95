/*
 * Holds a page index inside a page count and turns a finished tap into a step of one page. A new
 * count or page is clamped or checked first, then pagesDidChange and a redraw follow; of these
 * paths, the tap alone also sends an action.
 */
#include "Kit/PageControl.h"

#include <algorithm>

namespace veltrane::kit {

PageControl::PageControl() = default;

PageControl::PageControl(Rect frame)
    : Control(frame)
{
}

void PageControl::setNumberOfPages(int pages)
{
    _numberOfPages = std::max(0, pages);
    // The inner max keeps the range valid with no pages. Going from 5 pages to 3 moves page 4 to
    // 2.
    _currentPage = std::clamp(_currentPage, 0, std::max(0, _numberOfPages - 1));
    updateVisibility();
    pagesDidChange();
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int page)
{
    _currentPage = std::clamp(page, 0, std::max(0, _numberOfPages - 1));
    pagesDidChange();
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool hides)
{
    _hidesForSinglePage = hides;
    updateVisibility();
}

void PageControl::updateVisibility()
{
    // Only the single-page rule hides the dots; a caller's own hiding is left alone otherwise.
    if (_hidesForSinglePage)
        setHidden(_numberOfPages <= 1);
}

Rect PageControl::rectForDot(int page) const
{
    double total = _numberOfPages * dotSpacing;
    double left = (frame().width() - total) / 2;
    // For 3 pages in a width of 100, left is 26 and dot 1 starts at 26 + 16 + 5 = 47.
    return { left + page * dotSpacing + (dotSpacing - 6) / 2, (frame().height() - 6) / 2, 6, 6 };
}

void PageControl::endTracking(const Touch& touch, bool inside)
{
    if (!inside || _numberOfPages <= 1)
        return;
    double x = touch.locationInView(this).x;
    Rect dot = rectForDot(_currentPage);
    int next = x > dot.midX() ? _currentPage + 1 : _currentPage - 1;
    if (next < 0 || next >= _numberOfPages)
        return;
    _currentPage = next;
    pagesDidChange();
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventValueChanged);
}

} // namespace veltrane::kit
