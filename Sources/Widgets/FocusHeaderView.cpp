/*
 * Feeds a paging scroll view from an array of entries, acting as its delegate. Setting the array
 * stores it, then asks for that many pages; each page's picture reports taps back here, and they
 * are passed on with the current page number.
 */
#include "Widgets/FocusHeaderView.h"

namespace veltrane {

FocusHeaderView::FocusHeaderView(kit::Rect frame)
    : kit::View(frame)
{
    _scrollView = kit::make<PageControlScrollView>(kit::Rect { 0, 0, frame.width(), frame.height() });
    _scrollView->setAutoresizingMask(kit::FlexibleSize);
    _scrollView->setShowsHorizontalScrollIndicator(false);
    _scrollView->setShowsVerticalScrollIndicator(false);
    _scrollView->setBounces(false);
    _scrollView->setBackgroundColor(kit::Color::lightGrayColor());
    addSubview(_scrollView);
}

void FocusHeaderView::setNewsArray(PlistArray entries)
{
    // Stored before the pages are shown, so that viewForPage indexes the new array.
    _entries = std::move(entries);
    _scrollView->setDelegate2(self<FocusHeaderView>());
    _scrollView->showPages(static_cast<unsigned>(_entries.size()));
    auto dots = _scrollView->pageCtrl();
    dots->setHidesForSinglePage(true);
    dots->setUserInteractionEnabled(false);
    placeDots(*_scrollView);
}

std::shared_ptr<kit::View> FocusHeaderView::viewForPage(PredictScrollView&, int page, kit::Rect frame)
{
    // The negative test comes first, since the cast would turn -1 into a huge index. A page
    // outside the array gets a blank view.
    if (page < 0 || static_cast<std::size_t>(page) >= _entries.size())
        return kit::make<kit::View>(frame);
    auto picture = pictureForEntry(_entries[static_cast<std::size_t>(page)], frame);
    picture->setContentMode(kit::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    // Held weakly so that a page's picture does not keep the header that shows it alive.
    std::weak_ptr<kit::View> weak = weak_from_this();
    picture->addTarget([weak](kit::View&) {
        if (auto header = std::static_pointer_cast<FocusHeaderView>(weak.lock()))
            header->pageTapped();
    });
    return picture;
}

void FocusHeaderView::scrollToPage(PredictScrollView&, int)
{
}

void FocusHeaderView::pageTapped()
{
    if (_openObject)
        _openObject(_scrollView->currentPage());
}

} // namespace veltrane
