#pragma once

#include "Kit/TableViewCell.h"

#include <memory>

namespace veltrane {

// A row of the subtitle style as the lists draw it: a 16-point title, a 12-point detail of
// `detailLines` lines, the arrow as its accessory and a separator line along the bottom drawn by the
// row itself (the tables draw none).
class SeparatorLineCell : public kit::TableViewCell {
public:
    SeparatorLineCell(std::string reuseIdentifier, int detailLines);

    // Only the first call has an effect.
    void setSeperatorLineImage(const kit::Image& image);
    const std::shared_ptr<kit::ImageView>& seperatorLine() const { return _seperatorLine; }

    void layoutSubviews() override;

protected:
    // Places the separator along the bottom edge, a little wider than the content.
    void layoutSeparator();

private:
    std::shared_ptr<kit::ImageView> _seperatorLine;
};

} // namespace veltrane
