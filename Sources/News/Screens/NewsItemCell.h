#pragma once

#include "Kit/TableViewCell.h"
#include "Widgets/DelayImageView.h"

#include <memory>

namespace veltrane {

// A news row: the entry's picture on the left, the headline and a two-line summary beside it, a
// separator line drawn by the row itself.
class NewsItemCell : public kit::TableViewCell {
public:
    explicit NewsItemCell(std::string reuseIdentifier);
    const char* className() const override { return "NewsItemCell"; }

    // The picture, made on first use.
    const std::shared_ptr<DelayImageView>& iconView();
    // Only the first call has an effect.
    void setSeperatorLineImage(const kit::Image& image);
    const std::shared_ptr<kit::ImageView>& seperatorLine() const { return _seperatorLine; }

    void layoutSubviews() override;

    static constexpr kit::Size iconSize { 69, 50 };
    static constexpr double iconX = 7;
    static constexpr double textX = 83;
    static constexpr double textTop = 8;
    static constexpr double summaryGap = 2;
    static constexpr double summaryHeight = 30;

private:
    std::shared_ptr<DelayImageView> _iconView;
    std::shared_ptr<kit::ImageView> _seperatorLine;
};

} // namespace veltrane
