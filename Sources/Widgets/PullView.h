#pragma once

#include "Kit/ActivityIndicatorView.h"
#include "Kit/ImageView.h"
#include "Kit/Label.h"
#include "Kit/ScrollView.h"

#include <memory>
#include <optional>
#include <string>

namespace veltrane {

class PullView;

// The owner of a pull view; both texts are optional (nothing means "no answer").
class PullViewDelegate {
public:
    virtual ~PullViewDelegate() = default;
    // A text replacing the default state text.
    virtual std::optional<std::string> textForState(PullView&, int) { return std::nullopt; }
    // The line under the state text.
    virtual std::optional<std::string> textForStamp(PullView&, int) { return std::nullopt; }
};

// Pull-to-refresh above the top of a list. The owner places it at (0, −H, W, H) inside the list,
// calls didScroll on every scroll and endDragging when a drag ends, and beginLoading /
// finishLoading around its refresh; the view only tracks the gesture and shows the state.
class PullView : public kit::View {
public:
    enum State { StateInitial = 0, StateNormal = 1, StatePulled = 2, StateLoading = 3 };
    static constexpr double pullThreshold = 65;
    static constexpr double loadingInset = 60;
    static constexpr double beginLoadingSeconds = 0.2;
    static constexpr double foldSeconds = 0.3;
    static constexpr double arrowTurnSeconds = 0.2;

    // Text colour nothing: RGB (87, 108, 137). Shadow mode 0: none; 1: offset (0, −1); other: (0, 1).
    PullView(kit::Rect frame, std::optional<kit::Color> textColor, int shadowMode, kit::Color shadowColor);
    const char* className() const override { return "PullView"; }

    int state() const { return _state; }
    std::weak_ptr<PullViewDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<PullViewDelegate> delegate);
    const std::shared_ptr<kit::Label>& stampLabel() const { return _stampLabel; }
    const std::shared_ptr<kit::Label>& stateLabel() const { return _stateLabel; }
    const std::shared_ptr<kit::ImageView>& arrowImage() const { return _arrowImage; }
    const std::shared_ptr<kit::ActivityIndicatorView>& activityView() const { return _activityView; }

    void didScroll();
    // Whether the owner should refresh now.
    bool endDragging() const;
    void beginLoading();
    void fold();
    void finishLoading();

    void touchesBegan(const kit::Touch& touch) override;

private:
    void setState(int state);
    kit::ScrollView* list() const;
    // Changes the list's insets and offset without reacting to the scroll they cause.
    void adjustListIgnoringScroll(const std::function<void(kit::ScrollView&)>& change);

    int _state = StateInitial;
    std::weak_ptr<PullViewDelegate> _delegate;
    bool _ignore = false;
    kit::Color _textColor;
    std::shared_ptr<kit::Label> _stateLabel;
    std::shared_ptr<kit::Label> _stampLabel;
    std::shared_ptr<kit::ImageView> _arrowImage;
    std::shared_ptr<kit::ActivityIndicatorView> _activityView;
};

} // namespace veltrane
