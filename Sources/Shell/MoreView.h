#pragma once

#include "Kit/Button.h"
#include "Widgets/TouchImageView.h"

#include <memory>
#include <string>

namespace veltrane {

// The More tab's overlay: a dimmed area over the content whose touch fires at once (touch-down),
// and three buttons stacked at its bottom right for the More entries (Dravix, About, Settings). The
// owner wires the buttons and the dimmed area to its actions.
class MoreView : public TouchImageView {
public:
    static constexpr double buttonWidth = 114;
    static constexpr double rightMargin = 10;
    static constexpr double stackHeight = 110;

    explicit MoreView(kit::Rect frame);
    const char* className() const override { return "MoreView"; }

    std::shared_ptr<kit::Button> apnButton() const { return _apnButton; }
    std::shared_ptr<kit::Button> aboutButton() const { return _aboutButton; }
    std::shared_ptr<kit::Button> settingButton() const { return _settingButton; }

    void layoutSubviews() override;

private:
    static std::shared_ptr<kit::Button> makeEntry(
        double height, const char* cellImage, const char* icon, const std::string& label, bool separator);

    std::shared_ptr<kit::Button> _apnButton;
    std::shared_ptr<kit::Button> _aboutButton;
    std::shared_ptr<kit::Button> _settingButton;
};

} // namespace veltrane
