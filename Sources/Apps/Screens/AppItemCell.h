#pragma once

#include "Widgets/PictureTextCell.h"

namespace veltrane {

// An application row: its icon, its name and a two-line description, and a separator line drawn by
// the row itself.
class AppItemCell : public PictureTextCell {
public:
    explicit AppItemCell(std::string reuseIdentifier);
    const char* className() const override { return "AppItemCell"; }

    static constexpr double iconSide = 53;
    static constexpr double textX = 67;
};

} // namespace veltrane
