#include "Apps/Screens/AppItemCell.h"

namespace veltrane {

AppItemCell::AppItemCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Subtitle, std::move(reuseIdentifier))
{
    textLabel()->setFont(kit::Font::systemFont(16));
    textLabel()->setTextAlignment(kit::TextAlignment::Left);
    detailTextLabel()->setFont(kit::Font::systemFont(12));
    detailTextLabel()->setNumberOfLines(2);
    setSeperatorLineImage(kit::Image::named("CellSepLine.png"));
    setAccessoryView(kit::make<kit::ImageView>(kit::Image::named("CellArrow.png")));
}

const std::shared_ptr<DelayImageView>& AppItemCell::iconView()
{
    if (!_iconView) {
        _iconView = kit::make<DelayImageView>(kit::Rect { iconX, 0, iconSide, iconSide });
        contentView()->addSubview(_iconView);
    }
    return _iconView;
}

void AppItemCell::setSeperatorLineImage(const kit::Image& image)
{
    if (_seperatorLine)
        return;
    _seperatorLine = kit::make<kit::ImageView>(image);
    contentView()->addSubview(_seperatorLine);
}

void AppItemCell::layoutIconAndSeparator()
{
    kit::Rect content = contentView()->bounds();
    if (_iconView)
        _iconView->setFrame({ iconX, (content.height() - iconSide) / 2, iconSide, iconSide });
    double lineHeight = _seperatorLine->image().size().height;
    _seperatorLine->setFrame({ 0, content.height() - lineHeight, content.width() + 20, lineHeight });
}

void AppItemCell::layoutSubviews()
{
    kit::TableViewCell::layoutSubviews();
    layoutIconAndSeparator();
    double width = contentView()->bounds().width() - textX;
    double titleHeight = textLabel()->font().lineHeight();
    textLabel()->setFrame({ textX, textTop, width, titleHeight });
    detailTextLabel()->setFrame({ textX, textTop + titleHeight + detailGap, width, detailHeight });
}

} // namespace veltrane
