#pragma once

#include "Kit/ActivityIndicatorView.h"
#include "Kit/Button.h"
#include "Kit/Label.h"
#include "Kit/View.h"

#include <functional>
#include <memory>
#include <string>

namespace veltrane {

// What a screen shows where its content would be while there is none to show: a spinner while the
// answer is awaited, or a line saying why the page is empty (a failure, or nothing there yet) with
// a 重试 button when asking again can help. Hidden while the content is there.
class LoadStateView : public kit::View {
public:
    static constexpr const char* retryTitle = "重试";
    static constexpr double lineTop = 24;
    static constexpr double sideInset = 20;
    static constexpr double retryWidth = 88;
    static constexpr double retryHeight = 32;

    explicit LoadStateView(kit::Rect frame);
    const char* className() const override { return "LoadStateView"; }

    void showLoading();
    // A line; with `retry`, a 重试 button under it that calls it.
    void showMessage(const std::string& text, std::function<void()> retry = {});
    void clear();

    bool isLoading() const { return _indicator->isAnimating(); }
    std::shared_ptr<kit::Label> messageLabel() const { return _label; }
    std::shared_ptr<kit::Button> retryButton() const { return _retry; }

    void layoutSubviews() override;

private:
    std::shared_ptr<kit::ActivityIndicatorView> _indicator;
    std::shared_ptr<kit::Label> _label;
    std::shared_ptr<kit::Button> _retry;
    std::function<void()> _retryAction;
};

} // namespace veltrane
