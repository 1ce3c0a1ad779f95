#pragma once

#include "Platform/PlistValue.h"
#include "Widgets/PageControlScrollView.h"

#include <functional>
#include <memory>

namespace veltrane {

// The news carousel above the list: one page per focus entry, its picture under a caption band
// with the headline, page dots on the right (none for a single page). A tap on a page asks the
// container to open the entry at the current page.
class FocusHeaderImageNewsView : public kit::View, public PredictScrollViewDelegate {
public:
    explicit FocusHeaderImageNewsView(kit::Rect frame);
    const char* className() const override { return "FocusHeaderImageNewsView"; }

    const PlistArray& newsArray() const { return _newsArray; }
    void setNewsArray(PlistArray entries);
    // The container is not owned; it opens entries with openObject(int page).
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

    static constexpr double captionHeight = 32;
    static constexpr double captionFontSize = 16;

private:
    void pageTapped();

    PlistArray _newsArray;
    std::shared_ptr<PageControlScrollView> _scrollView;
    std::function<void(int)> _openObject;
};

} // namespace veltrane
