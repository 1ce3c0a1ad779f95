#pragma once

#include "Kit/ActivityIndicatorView.h"
#include "Kit/Label.h"

#include <memory>

namespace veltrane {

// The news list's table footer: a spinner while more entries may follow, "没有更多了" once paging
// has ended. Disabled, it collapses to a zero frame but remembers the last frame it was given.
class LoadingMoreFooterView : public kit::View {
public:
    explicit LoadingMoreFooterView(kit::Rect frame);
    const char* className() const override { return "LoadingMoreFooterView"; }

    // Stores the frame as the one to come back to, and applies it.
    void setFrame(kit::Rect frame) override;
    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled);

    kit::Rect savedFrame() const { return _savedFrame; }
    const std::shared_ptr<kit::Label>& textLabel() const { return _textLabel; }
    const std::shared_ptr<kit::ActivityIndicatorView>& activityView() const { return _activityView; }

private:
    std::shared_ptr<kit::Label> _textLabel;
    std::shared_ptr<kit::ActivityIndicatorView> _activityView;
    bool _enabled = true;
    kit::Rect _savedFrame;
};

} // namespace veltrane
