#pragma once

#include "Widgets/DelayImageView.h"
#include "Widgets/SeparatorLineCell.h"

#include <memory>

namespace veltrane {

// A list row with a remote picture on the left and a one-line title and a two-line detail beside
// it. The news list and the application lists differ only in their measures.
class PictureTextCell : public SeparatorLineCell {
public:
    struct Measures {
        kit::Size picture;
        double pictureX = 7;
        double textX = 0;
        double textTop = 8;
        double detailGap = 2;
        double detailHeight = 30;
        bool clipsPicture = false;
    };

    PictureTextCell(std::string reuseIdentifier, Measures measures);

    // The picture, made on first use.
    const std::shared_ptr<DelayImageView>& iconView();
    void layoutSubviews() override;

protected:
    // Places the picture, centred vertically, and the separator along the bottom edge.
    void layoutIconAndSeparator();
    const Measures& measures() const { return _measures; }

private:
    Measures _measures;
    std::shared_ptr<DelayImageView> _iconView;
};

} // namespace veltrane
