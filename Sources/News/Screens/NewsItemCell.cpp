#include "News/Screens/NewsItemCell.h"

namespace veltrane {

NewsItemCell::NewsItemCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Subtitle, std::move(reuseIdentifier))
{
    textLabel()->setFont(kit::Font::systemFont(16));
    textLabel()->setTextAlignment(kit::TextAlignment::Left);
    detailTextLabel()->setFont(kit::Font::systemFont(12));
    detailTextLabel()->setNumberOfLines(2);
    setSeperatorLineImage(kit::Image::named("CellSepLine.png"));
    setAccessoryView(kit::make<kit::ImageView>(kit::Image::named("CellArrow.png")));
}

const std::shared_ptr<DelayImageView>& NewsItemCell::iconView()
{
    if (!_iconView) {
        _iconView = kit::make<DelayImageView>(kit::Rect { iconX, 0, iconSize.width, iconSize.height });
        _iconView->setClipsToBounds(true);
        contentView()->addSubview(_iconView);
    }
    return _iconView;
}

void NewsItemCell::setSeperatorLineImage(const kit::Image& image)
{
    if (_seperatorLine)
        return;
    _seperatorLine = kit::make<kit::ImageView>(image);
    contentView()->addSubview(_seperatorLine);
}

void NewsItemCell::layoutSubviews()
{
    kit::TableViewCell::layoutSubviews();
    kit::Rect content = contentView()->bounds();
    double textWidth = content.width() - textX;
    if (_iconView)
        _iconView->setFrame({ iconX, (content.height() - iconSize.height) / 2, iconSize.width, iconSize.height });
    auto title = textLabel();
    double titleHeight = title->font().lineHeight(); // one line, the label's own height
    title->setFrame({ textX, textTop, textWidth, titleHeight });
    detailTextLabel()->setFrame({ textX, textTop + titleHeight + summaryGap, textWidth, summaryHeight });
    double lineHeight = _seperatorLine->image().size().height;
    _seperatorLine->setFrame({ 0, content.height() - lineHeight, content.width() + 20, lineHeight });
}

} // namespace veltrane
