#pragma once

#include "Kit/Button.h"
#include "Kit/ImageView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace veltrane {

// The segment bar over the applications tab: one bold title per segment, "#bfd2e9" and white when
// selected, and a marker under the selected one that slides to the next. Tells its delegate the
// index of a newly selected segment.
class TopTabbar : public kit::ImageView {
public:
    explicit TopTabbar(kit::Rect frame);
    const char* className() const override { return "TopTabbar"; }

    // An empty list changes nothing; otherwise the bar is rebuilt with the first segment selected.
    void setTitles(const std::vector<std::string>& titles);
    // The delegate is not owned; it hears onSelectionChanged(int index).
    template <class T> void setDelegate(const std::shared_ptr<T>& delegate)
    {
        std::weak_ptr<T> weak = delegate;
        _selectionChanged = [weak](int index) {
            if (auto strong = weak.lock())
                strong->onSelectionChanged(index);
        };
    }

    kit::Button* lastSelected() const { return _lastSelected; }
    const std::shared_ptr<kit::ImageView>& selectedMask() const { return _selectedMask; }
    std::vector<std::shared_ptr<kit::Button>> buttons() const;

    static constexpr int firstTag = 3000;
    // The platform's default view animation.
    static constexpr double markerAnimationSeconds = 0.2;
    static constexpr double markerAboveBottom = 2;
    static constexpr double titleFontSize = 16;
    static constexpr const char* titleColor = "#bfd2e9";

private:
    void buttonTouched(kit::Control& sender);

    kit::Button* _lastSelected = nullptr;
    std::shared_ptr<kit::ImageView> _selectedMask;
    std::function<void(int)> _selectionChanged;
};

} // namespace veltrane
