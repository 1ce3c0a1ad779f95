#pragma once

#include "Widgets/FocusHeaderView.h"

namespace veltrane {

// The featured applications above the all-applications list: one page per application showing
// its first screenshot, page dots in their default place (none for a single page). A tap on a page
// asks the container to open the application at the current page.
class FocusHeaderAppView : public FocusHeaderView {
public:
    using FocusHeaderView::FocusHeaderView;
    const char* className() const override { return "FocusHeaderAppView"; }

    const PlistArray& array() const { return entries(); }

protected:
    std::shared_ptr<DelayImageView> pictureForEntry(const PlistValue& application, kit::Rect frame) override;
};

} // namespace veltrane
