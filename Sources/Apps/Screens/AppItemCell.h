#pragma once

#include "Kit/TableViewCell.h"
#include "Widgets/DelayImageView.h"

#include <memory>

namespace veltrane {

// An application row: its icon, its name and a two-line description, and a separator line drawn by
// the row itself.
class AppItemCell : public kit::TableViewCell {
public:
    explicit AppItemCell(std::string reuseIdentifier);
    const char* className() const override { return "AppItemCell"; }

    // The icon, made on first use.
    const std::shared_ptr<DelayImageView>& iconView();
    // Only the first call has an effect.
    void setSeperatorLineImage(const kit::Image& image);
    const std::shared_ptr<kit::ImageView>& seperatorLine() const { return _seperatorLine; }

    void layoutSubviews() override;

    static constexpr double iconSide = 53;
    static constexpr double iconX = 7;
    static constexpr double textX = 67;
    static constexpr double textTop = 8;
    static constexpr double detailGap = 2;
    static constexpr double detailHeight = 30;

protected:
    // Places the icon and the separator; the text is the subclass's.
    void layoutIconAndSeparator();

private:
    std::shared_ptr<DelayImageView> _iconView;
    std::shared_ptr<kit::ImageView> _seperatorLine;
};

} // namespace veltrane
