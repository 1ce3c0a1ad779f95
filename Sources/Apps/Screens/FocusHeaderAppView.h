#pragma once

#include "Platform/PlistValue.h"
#include "Widgets/PageControlScrollView.h"

#include <functional>
#include <memory>

namespace veltrane {

// The featured applications above the all-applications list: one page per application showing
// its first screenshot, page dots in their default place (none for a single page). A tap on a page
// asks the container to open the application at the current page.
class FocusHeaderAppView : public kit::View, public PredictScrollViewDelegate {
public:
    explicit FocusHeaderAppView(kit::Rect frame);
    const char* className() const override { return "FocusHeaderAppView"; }

    const PlistArray& array() const { return _array; }
    void setNewsArray(PlistArray applications);
    // The container is not owned; it opens applications with openObject(int page).
    template <class T> void setContainer(const std::shared_ptr<T>& container)
    {
        std::weak_ptr<T> weak = container;
        _openObject = [weak](int page) {
            if (auto strong = weak.lock())
                strong->openObject(page);
        };
    }
    const std::shared_ptr<PageControlScrollView>& scrollView() const { return _scrollView; }

    std::shared_ptr<kit::View> viewForPage(PredictScrollView& scrollView, int page, kit::Rect frame) override;
    void scrollToPage(PredictScrollView& scrollView, int page) override;

private:
    void pageTapped();

    PlistArray _array;
    std::shared_ptr<PageControlScrollView> _scrollView;
    std::function<void(int)> _openObject;
};

} // namespace veltrane
