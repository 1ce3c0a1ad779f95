#pragma once

#include "Kit/Control.h"

namespace veltrane::kit {

// A row of page dots. A tap right of the current dot goes one page on, left of it one page back,
// and sends "value changed"; setting the page from code sends nothing.
class PageControl : public Control {
public:
    static constexpr double dotSpacing = 16;

    PageControl();
    explicit PageControl(Rect frame);
    const char* className() const override { return "PageControl"; }

    int numberOfPages() const { return _numberOfPages; }
    void setNumberOfPages(int pages);
    int currentPage() const { return _currentPage; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return _hidesForSinglePage; }
    void setHidesForSinglePage(bool hides);
    Color pageIndicatorColor() const { return _dotColor; }
    void setPageIndicatorColor(Color color) { setDrawnValue(_dotColor, color); }
    Color currentPageIndicatorColor() const { return _currentDotColor; }
    void setCurrentPageIndicatorColor(Color color) { setDrawnValue(_currentDotColor, color); }

    // Width the dots of `pages` pages need.
    static Size sizeForNumberOfPages(int pages) { return { pages * dotSpacing, 36 }; }
    // Whether the control shows now (it hides itself for a single page when asked to).
    bool isShowingDots() const { return !(_hidesForSinglePage && _numberOfPages <= 1); }
    // Where dot `page` is drawn, centred in the control.
    Rect rectForDot(int page) const;

protected:
    void endTracking(const Touch& touch, bool inside) override;
    // Subclasses redraw their own dots here.
    virtual void pagesDidChange() { }

private:
    void updateVisibility();
    int _numberOfPages = 0;
    int _currentPage = 0;
    bool _hidesForSinglePage = false;
    Color _dotColor = Color::white(1, 0.3);
    Color _currentDotColor = Color::whiteColor();
};

} // namespace veltrane::kit
