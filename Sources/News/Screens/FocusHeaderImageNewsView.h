#pragma once

#include "Widgets/FocusHeaderView.h"

namespace veltrane {

// The news carousel above the list: one page per focus entry, its picture under a caption band
// with the headline, page dots on the right (none for a single page). A tap on a page asks the
// container to open the entry at the current page.
class FocusHeaderImageNewsView : public FocusHeaderView {
public:
    using FocusHeaderView::FocusHeaderView;
    const char* className() const override { return "FocusHeaderImageNewsView"; }

    const PlistArray& newsArray() const { return entries(); }

    static constexpr double captionHeight = 32;
    static constexpr double captionFontSize = 16;

protected:
    std::shared_ptr<DelayImageView> pictureForEntry(const PlistValue& entry, kit::Rect frame) override;
    // Right-aligned, just above the caption band, so that they never sit on the headline.
    void placeDots(PageControlScrollView& scrollView) override;
};

} // namespace veltrane
