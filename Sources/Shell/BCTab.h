#pragma once

#include "Kit/Button.h"
#include "Kit/ImageView.h"
#include "Kit/Label.h"

#include <memory>
#include <string>

namespace veltrane {

// One tab of the shell's bar: the icon ("<name>.png", "<name>_selected.png" when selected) at half
// opacity inside insets 5/7/15/7, the title along the bottom in 11 points (white when selected,
// grey otherwise), and the highlight picture behind both while selected. Pressing it changes nothing
// of its look.
class BCTab : public kit::Button {
public:
    BCTab(const std::string& iconImageName, const std::string& highlightImageName, const std::string& title);
    const char* className() const override { return "BCTab"; }

    const std::string& tabTitle() const { return _tabTitle; }
    const std::string& iconImageName() const { return _iconImageName; }
    std::shared_ptr<kit::ImageView> background() const { return _background; }
    std::shared_ptr<kit::ImageView> iconView() const { return _icon; }
    std::shared_ptr<kit::Label> titleView() const { return _title; }

    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    void layoutSubviews() override;

    static constexpr double titleFontSize = 11;
    static constexpr double iconOpacity = 0.5;
    static constexpr kit::EdgeInsets iconInsets { 5, 7, 15, 7 };

private:
    void refresh();

    std::string _tabTitle;
    std::string _iconImageName;
    std::shared_ptr<kit::ImageView> _background;
    std::shared_ptr<kit::ImageView> _icon;
    std::shared_ptr<kit::Label> _title;
};

} // namespace veltrane
