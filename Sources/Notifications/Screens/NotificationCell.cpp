#include "Notifications/Screens/NotificationCell.h"

namespace veltrane {

NotificationCell::NotificationCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Subtitle, std::move(reuseIdentifier))
{
    setSeperatorLineImage(kit::Image::named("CellSepLine.png"));
    setAccessoryView(kit::make<kit::ImageView>(kit::Image::named("CellArrow.png")));
    textLabel()->setFont(kit::Font::systemFont(16));
    textLabel()->setTextAlignment(kit::TextAlignment::Left);
    detailTextLabel()->setFont(kit::Font::systemFont(12));
    detailTextLabel()->setNumberOfLines(1);
}

void NotificationCell::setSeperatorLineImage(const kit::Image& image)
{
    if (_seperatorLine)
        return;
    _seperatorLine = kit::make<kit::ImageView>(image);
    contentView()->addSubview(_seperatorLine);
}

void NotificationCell::layoutSubviews()
{
    kit::TableViewCell::layoutSubviews();
    kit::Rect content = contentView()->bounds();
    double height = _seperatorLine->image().size().height;
    _seperatorLine->setFrame({ 0, content.height() - height, content.width() + 20, height });
}

} // namespace veltrane
