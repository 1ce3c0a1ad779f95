#pragma once

#include "Platform/PlistValue.h"
#include "Widgets/DelayImageView.h"
#include "Widgets/PageControlScrollView.h"

#include <functional>
#include <memory>

namespace veltrane {

// A carousel of featured entries above a list: one page per entry of the array, each a picture
// the subclass makes; page dots (none for a single page). A tap on a page asks the container to
// open the entry at the current page.
class FocusHeaderView : public kit::View, public PredictScrollViewDelegate {
public:
    explicit FocusHeaderView(kit::Rect frame);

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

protected:
    const PlistArray& entries() const { return _entries; }
    // The picture of one entry's page, filling `frame`.
    virtual std::shared_ptr<DelayImageView> pictureForEntry(const PlistValue& entry, kit::Rect frame) = 0;
    // Where the dots go once the pages are in (their default place unless a subclass moves them).
    virtual void placeDots(PageControlScrollView&) { }

private:
    void pageTapped();

    PlistArray _entries;
    std::shared_ptr<PageControlScrollView> _scrollView;
    std::function<void(int)> _openObject;
};

} // namespace veltrane
