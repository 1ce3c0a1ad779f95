#pragma once

#include "Kit/ScrollView.h"
#include "Platform/Timer.h"

#include <deque>
#include <memory>
#include <vector>

namespace veltrane {

class PredictScrollView;

// The page source of a paged view. Never owned by the view.
class PredictScrollViewDelegate {
public:
    virtual ~PredictScrollViewDelegate() = default;
    // A new view for page `page`, placed in `frame` (scroll content coordinates).
    virtual std::shared_ptr<kit::View> viewForPage(PredictScrollView& scrollView, int page, kit::Rect frame) = 0;
    // Page `page` became the current page.
    virtual void scrollToPage(PredictScrollView& scrollView, int page) = 0;
    virtual void scrollViewWillBeginDragging(PredictScrollView&) { }
    virtual void scrollViewDidEndDecelerating(PredictScrollView&) { }
};

// A horizontally paged scroll view that creates its pages lazily from a page source and keeps only
// the current page and its two neighbours alive. The current page is made at once; the neighbours
// follow 0.2 s later, so a swipe never builds two views in one go.
//
// Pages are separated by a pad: made with frame (x, y, w, h) the view occupies (x − pad/2, y,
// w + pad, h), so a page sits exactly where the given frame is.
class PredictScrollView : public kit::ScrollView {
public:
    static constexpr double defaultLeftRightPad = 10;
    static constexpr double neighbourDelaySeconds = 0.2;

    explicit PredictScrollView(kit::Rect frame, double leftRightPad = defaultLeftRightPad);
    ~PredictScrollView() override;
    const char* className() const override { return "PredictScrollView"; }

    unsigned numberOfPages() const { return _numberOfPages; }
    virtual void setNumberOfPages(unsigned count);
    int currentPage() const { return _currentPage; }
    void setCurrentPage(int page);
    // Drops the current page and its neighbours and asks the page source for them again.
    void refreshCurrentPage();
    // Shows a new list of `count` pages: from page 0 the first time, on the current page (asked
    // for again) after that, and no pages for an empty list, whose old pages would point past it.
    void showPages(unsigned count);
    virtual void loadPages();

    std::weak_ptr<PredictScrollViewDelegate> delegate2() const { return _delegate2; }
    void setDelegate2(std::weak_ptr<PredictScrollViewDelegate> source) { _delegate2 = std::move(source); }

    double leftRightPad() const { return _leftRightPad; }
    // The view of page `page` if it is loaded.
    std::shared_ptr<kit::View> pageView(int page) const;
    // How many page views exist now (never more than three).
    int loadedPageCount() const;
    // Where page `page` lies in the content.
    kit::Rect frameForPage(int page) const;

    void setFrame(kit::Rect frame) override;
    void layoutSubviews() override;

protected:
    // Its own scroll callbacks: the page rule, and the page source's optional drag calls.
    void didScroll() override;
    void willBeginDragging() override;
    void didEndDecelerating() override;

private:
    double pageWidth() const { return frame().width(); }
    void loadPage(int page);
    void unloadPage(int page);
    void loadNeighbours();
    void updateContentSize();
    void pruneFiredTimers();
    bool isPageIndex(int page) const { return page >= 0 && page < static_cast<int>(_numberOfPages); }

    std::vector<std::shared_ptr<kit::View>> _pages;
    int _currentPage = 0;
    unsigned _numberOfPages = 0;
    double _leftRightPad;
    std::weak_ptr<PredictScrollViewDelegate> _delegate2;
    bool bIgnore = false;
    // One neighbour timer per run of loadPages, with the time it falls due.
    std::deque<std::pair<double, Timer>> _neighbourTimers;
};

} // namespace veltrane
