#pragma once

#include "Widgets/PictureTextCell.h"

namespace veltrane {

// A news row: the entry's picture on the left (clipped to its frame), the headline and a two-line
// summary beside it, a separator line drawn by the row itself.
class NewsItemCell : public PictureTextCell {
public:
    explicit NewsItemCell(std::string reuseIdentifier);
    const char* className() const override { return "NewsItemCell"; }

    static constexpr kit::Size iconSize { 69, 50 };
    static constexpr double textX = 83;
};

} // namespace veltrane
