#pragma once

#include "Kit/ImageView.h"
#include "Widgets/TapTarget.h"

#include <memory>

namespace veltrane {

// An image view that can act as a button: with a target it shows a dark shade while pressed and
// sends its action on a touch that ends inside it, or at once on touch-down in down mode.
class TouchImageView : public kit::ImageView {
public:
    explicit TouchImageView(kit::Rect frame);
    const char* className() const override { return "TouchImageView"; }

    template <class T, class Sender> void addTarget(const std::shared_ptr<T>& target, void (T::*action)(Sender&))
    {
        _target.set(target, action);
        setUserInteractionEnabled(true);
    }
    void addTarget(std::function<void(kit::View&)> action)
    {
        _target.set(std::move(action));
        setUserInteractionEnabled(true);
    }

    bool down() const { return _down; }
    void setDown(bool down) { _down = down; }
    const std::shared_ptr<kit::ImageView>& overlay() const { return _overlay; }

    void touchesBegan(const kit::Touch& touch) override;
    void touchesEnded(const kit::Touch& touch) override;
    void touchesCancelled(const kit::Touch& touch) override;
    void layoutSubviews() override;

private:
    TapTarget _target;
    bool _down = false;
    std::shared_ptr<kit::ImageView> _overlay;
};

} // namespace veltrane
