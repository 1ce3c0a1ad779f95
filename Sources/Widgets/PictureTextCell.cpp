/*
 * Lays out a list row from a set of measures, so that one class serves rows of different sizes.
 * The picture view joins the row only when iconView is first called, and each layout pass places
 * what exists from the content view's current bounds.
 */
#include "Widgets/PictureTextCell.h"

namespace veltrane {

PictureTextCell::PictureTextCell(std::string reuseIdentifier, Measures measures)
    : SeparatorLineCell(std::move(reuseIdentifier), 2)
    , _measures(measures)
{
}

const std::shared_ptr<DelayImageView>& PictureTextCell::iconView()
{
    if (!_iconView) {
        _iconView = kit::make<DelayImageView>(
            kit::Rect { _measures.pictureX, 0, _measures.picture.width, _measures.picture.height });
        if (_measures.clipsPicture)
            _iconView->setClipsToBounds(true);
        contentView()->addSubview(_iconView);
    }
    return _iconView;
}

void PictureTextCell::layoutIconAndSeparator()
{
    kit::Rect content = contentView()->bounds();
    const kit::Size& picture = _measures.picture;
    // Tests the field instead of calling iconView, which would create a picture for a row that has
    // none.
    if (_iconView)
        _iconView->setFrame(
            { _measures.pictureX, (content.height() - picture.height) / 2, picture.width, picture.height });
    layoutSeparator();
}

void PictureTextCell::layoutSubviews()
{
    // Goes straight to the table cell's layout, since layoutIconAndSeparator already places the
    // separator.
    kit::TableViewCell::layoutSubviews();
    layoutIconAndSeparator();
    double width = contentView()->bounds().width() - _measures.textX;
    double titleHeight = textLabel()->font().lineHeight(); // one line, the label's own height
    textLabel()->setFrame({ _measures.textX, _measures.textTop, width, titleHeight });
    // With textTop 8, a title line of 19 and detailGap 2, the detail starts at y 29.
    detailTextLabel()->setFrame(
        { _measures.textX, _measures.textTop + titleHeight + _measures.detailGap, width, _measures.detailHeight });
}

} // namespace veltrane
