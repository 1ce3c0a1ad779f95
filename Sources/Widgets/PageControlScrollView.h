#pragma once

#include "Widgets/PredictScrollView.h"
#include "Widgets/SuperPageControl.h"

#include <memory>

namespace veltrane {

// A paged view with a row of page dots along its bottom. The dots live in the view's superview
// (so they stay put while the pages scroll), follow the current page, and a tap on them turns it.
class PageControlScrollView : public PredictScrollView {
public:
    static constexpr double dotsHeight = 20;

    explicit PageControlScrollView(kit::Rect frame, double leftRightPad = defaultLeftRightPad);
    ~PageControlScrollView() override;
    const char* className() const override { return "PageControlScrollView"; }

    const std::shared_ptr<SuperPageControl>& pageCtrl() const { return _pageCtrl; }
    // Narrows the dots to what their pages need and pins them 10 points from the right.
    void alignDotsToRight();

    void setNumberOfPages(unsigned count) override;
    void loadPages() override;
    using PredictScrollView::setCurrentPage;
    // Shows the page the dots chose.
    void setCurrentPage();

    void willMoveToSuperview(kit::View* newSuperview) override;
    void didMoveToSuperview() override;

private:
    std::shared_ptr<SuperPageControl> _pageCtrl;
    bool _hasParent = false;
    bool _dotsWired = false;
};

} // namespace veltrane
