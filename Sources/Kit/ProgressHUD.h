#pragma once

#include "Kit/ActivityIndicatorView.h"
#include "Kit/Label.h"
#include "Kit/View.h"
#include "Platform/Timer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace veltrane::kit {

enum class ProgressHUDMode { Indeterminate, Determinate, CustomView, Text };

// A progress overlay over a view: a rounded dark box in the middle (moved by the offsets) holding
// a spinner, a custom view or nothing, a label and a details label. It covers the whole view and
// takes its touches while shown.
class ProgressHUD : public View {
public:
    static constexpr double fadeDuration = 0.3;

    explicit ProgressHUD(Rect frame);
    const char* className() const override { return "ProgressHUD"; }

    // Makes one over `view`, adds it and shows it.
    static std::shared_ptr<ProgressHUD> showHUDAddedTo(View& view, bool animated);
    // The topmost overlay of `view`, or nothing.
    static std::shared_ptr<ProgressHUD> HUDForView(View& view);
    // Hides the topmost overlay of `view` (and removes it); whether there was one.
    static bool hideHUDForView(View& view, bool animated);

    ProgressHUDMode mode() const { return _mode; }
    void setMode(ProgressHUDMode mode);
    const std::string& labelText() const { return _label->text(); }
    void setLabelText(std::string text);
    const std::string& detailsLabelText() const { return _details->text(); }
    void setDetailsLabelText(std::string text);
    std::shared_ptr<View> customView() const { return _customView; }
    void setCustomView(std::shared_ptr<View> view);
    double margin() const { return _margin; }
    void setMargin(double margin);
    double yOffset() const { return _yOffset; }
    void setYOffset(double offset);
    // The lowest the box may reach, in the overlay's coordinates; the offset gives way above it.
    std::optional<double> boxBottomLimit() const { return _boxBottomLimit; }
    void setBoxBottomLimit(std::optional<double> limit);
    double opacity() const { return _opacity; }
    void setOpacity(double opacity) { setDrawnValue(_opacity, opacity); }
    bool dimBackground() const { return _dimBackground; }
    void setDimBackground(bool dim) { setDrawnValue(_dimBackground, dim); }
    bool removeFromSuperViewOnHide() const { return _removeOnHide; }
    void setRemoveFromSuperViewOnHide(bool remove) { _removeOnHide = remove; }
    double progress() const { return _progress; }
    void setProgress(double progress) { setDrawnValue(_progress, progress); }
    // Called once the overlay is fully hidden.
    void setHiddenHandler(std::function<void()> handler) { _hiddenHandler = std::move(handler); }

    void show(bool animated);
    void hide(bool animated);
    // The hide waits for its own timer; a destroyed overlay never hides later.
    void hide(bool animated, double afterDelay);
    bool isShowing() const { return _showing; }
    // Whether a delayed hide is on its way (a result message that goes by itself).
    bool willHide() const { return _hideTimer.isValid(); }

    std::shared_ptr<Label> label() const { return _label; }
    std::shared_ptr<Label> detailsLabel() const { return _details; }
    std::shared_ptr<ActivityIndicatorView> indicator() const { return _indicator; }
    // The rounded box, in the overlay's coordinates.
    Rect boxFrame() const { return _box; }

    void layoutSubviews() override;
    void touchesBegan(const Touch&) override { }
    void touchesEnded(const Touch&) override { }

private:
    void finishHiding();

    ProgressHUDMode _mode = ProgressHUDMode::Indeterminate;
    std::shared_ptr<Label> _label;
    std::shared_ptr<Label> _details;
    std::shared_ptr<ActivityIndicatorView> _indicator;
    std::shared_ptr<View> _customView;
    double _margin = 20;
    double _yOffset = 0;
    std::optional<double> _boxBottomLimit;
    double _opacity = 0.8;
    double _progress = 0;
    bool _dimBackground = false;
    bool _removeOnHide = false;
    bool _showing = false;
    Rect _box;
    Timer _hideTimer;
    Timer _fadeTimer;
    std::function<void()> _hiddenHandler;
};

} // namespace veltrane::kit
