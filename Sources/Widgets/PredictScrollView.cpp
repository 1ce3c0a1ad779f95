/*
 * Turns scroll movement into page changes and builds page views only around the current page.
 * didScroll works out the page from the offset and calls loadPages, which drops distant pages,
 * asks the source for the current one, reports it and schedules the neighbours on the run loop.
 * Setting a page normally just scrolls and lets that same path do the loading. The slots in _pages
 * match the page count, and an empty slot means the page is not loaded.
 */
#include "Widgets/PredictScrollView.h"

#include "Platform/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace veltrane {

PredictScrollView::PredictScrollView(kit::Rect frame, double leftRightPad)
    : kit::ScrollView({ frame.x() - leftRightPad / 2, frame.y(), frame.width() + leftRightPad, frame.height() })
    , _leftRightPad(leftRightPad)
{
    setPagingEnabled(true);
    setBackgroundColor(kit::Color::blackColor());
}

PredictScrollView::~PredictScrollView() = default;

kit::Rect PredictScrollView::frameForPage(int page) const
{
    double width = pageWidth();
    // One page takes the full view width, pad included. With a view 330 wide and a pad of 10, page
    // 1 starts at 330 + 5 = 335 and is 320 wide.
    return { width * page + _leftRightPad / 2, 0, width - _leftRightPad, frame().height() };
}

std::shared_ptr<kit::View> PredictScrollView::pageView(int page) const
{
    return isPageIndex(page) ? _pages[page] : nullptr;
}

int PredictScrollView::loadedPageCount() const
{
    return static_cast<int>(std::count_if(_pages.begin(), _pages.end(), [](auto& page) { return page != nullptr; }));
}

// The view follows its own movement through the scroll view's hooks rather than its delegate, so
// an owner may still take the delegate slot without breaking the paging.
void PredictScrollView::didScroll()
{
    if (bIgnore)
        return;
    double width = pageWidth();
    if (width <= 0)
        return;
    // Rounds to the nearest page, turning at the halfway point. With width 330, offset 164 gives
    // floor(-1 / 330) + 1 = 0 and offset 165 gives 0 + 1 = 1. Pulling far past an end can give -1
    // or the page count, which loadPages ignores; coming back is then a page change again.
    int page = static_cast<int>(std::floor((contentOffset().x - width / 2) / width)) + 1;
    if (page == _currentPage)
        return;
    _currentPage = page;
    loadPages();
}

void PredictScrollView::willBeginDragging()
{
    if (auto source = _delegate2.lock())
        source->scrollViewWillBeginDragging(*this);
}

void PredictScrollView::didEndDecelerating()
{
    if (auto source = _delegate2.lock())
        source->scrollViewDidEndDecelerating(*this);
}

void PredictScrollView::loadPages()
{
    if (!isPageIndex(_currentPage))
        return;
    for (int page = 0; page < static_cast<int>(_pages.size()); ++page)
        if (std::abs(page - _currentPage) > 1)
            unloadPage(page);
    // Loaded before the source is told, so pageView can already return the page inside
    // scrollToPage if the source supplied one.
    loadPage(_currentPage);
    if (auto source = _delegate2.lock())
        source->scrollToPage(*this, _currentPage);

    pruneFiredTimers();
    // The timer holds the view weakly, so a pending load neither keeps it alive nor touches it
    // once it is gone.
    std::weak_ptr<kit::View> weak = weak_from_this();
    double due = RunLoop::main().now() + neighbourDelaySeconds;
    _neighbourTimers.emplace_back(due, RunLoop::main().schedule(neighbourDelaySeconds, [weak] {
        if (auto view = std::static_pointer_cast<PredictScrollView>(weak.lock()))
            view->loadNeighbours();
    }));
}

void PredictScrollView::pruneFiredTimers()
{
    double now = RunLoop::main().now();
    // The delay is constant, so due times rise from front to back and pruning can stop at the
    // first one not yet past.
    while (!_neighbourTimers.empty() && _neighbourTimers.front().first < now)
        _neighbourTimers.pop_front();
}

void PredictScrollView::loadNeighbours()
{
    // The neighbours of the page current when the timer fires, which may have moved on meanwhile.
    loadPage(_currentPage - 1);
    loadPage(_currentPage + 1);
}

void PredictScrollView::loadPage(int page)
{
    if (!isPageIndex(page) || _pages[page])
        return;
    auto source = _delegate2.lock();
    // Without a source, or with no view from it, the slot stays empty and the next load asks
    // again.
    if (!source)
        return;
    auto view = source->viewForPage(*this, page, frameForPage(page));
    if (!view)
        return;
    view->setAutoresizingMask(kit::FlexibleWidth);
    _pages[page] = view;
    addSubview(view);
}

void PredictScrollView::unloadPage(int page)
{
    if (!isPageIndex(page) || !_pages[page])
        return;
    // The local pointer keeps the page alive until it has left the view, while its slot is already
    // empty.
    auto view = std::move(_pages[page]);
    _pages[page] = nullptr;
    view->removeFromSuperview();
}

void PredictScrollView::setCurrentPage(int page)
{
    // A page outside the list falls back to page 0, for example page 4 after the list has shrunk
    // to 3 pages.
    if (page < 0 || page >= static_cast<int>(_numberOfPages))
        page = 0;
    // The offset need not change here, so no scroll callback can be counted on to load the page.
    if (page == _currentPage) {
        loadPages();
        return;
    }
    kit::Point target { pageWidth() * page, contentOffset().y };
    if (target == contentOffset()) {
        // Already scrolled there (the page count changed under it): no scroll callback will come.
        _currentPage = page;
        loadPages();
        return;
    }
    setContentOffset(target, kit::Animated::No);
}

void PredictScrollView::setNumberOfPages(unsigned count)
{
    if (_numberOfPages > 0) {
        // Iterates over a copy, because each removal changes the view's own list of children.
        auto children = subviews();
        for (auto& child : children)
            child->removeFromSuperview();
    }
    _numberOfPages = count;
    // Every slot is emptied and nothing is loaded here; the caller follows with setCurrentPage or,
    // as showPages does, refreshCurrentPage.
    _pages.assign(count, nullptr);
    updateContentSize();
}

void PredictScrollView::showPages(unsigned count)
{
    bool first = numberOfPages() == 0;
    setNumberOfPages(count);
    if (first)
        setCurrentPage(0);
    else if (count > 0)
        refreshCurrentPage();
}

void PredictScrollView::refreshCurrentPage()
{
    for (int page = _currentPage - 1; page <= _currentPage + 1; ++page)
        unloadPage(page);
    setCurrentPage(_currentPage);
}

void PredictScrollView::setFrame(kit::Rect frame)
{
    // Until the offset is corrected below, it still belongs to the old width and would be read as
    // a page turn. On page 2, growing from 330 to 660 leaves offset 660, which didScroll would
    // take for page 1; the right offset is 1320.
    bIgnore = true;
    kit::ScrollView::setFrame(frame);
    for (int page = _currentPage - 1; page <= _currentPage + 1; ++page) {
        if (auto view = pageView(page)) {
            kit::Rect pageFrame = view->frame();
            view->setFrame({ pageFrame.x(), pageFrame.y(), pageFrame.width(), frame.height() });
        }
    }
    updateContentSize();
    setContentOffset({ pageWidth() * _currentPage, contentOffset().y }, kit::Animated::No);
    bIgnore = false;
}

void PredictScrollView::layoutSubviews()
{
    kit::ScrollView::layoutSubviews();
    updateContentSize();
}

void PredictScrollView::updateContentSize()
{
    setContentSize({ pageWidth() * _numberOfPages, frame().height() });
}

} // namespace veltrane
