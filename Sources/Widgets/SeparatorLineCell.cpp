/*
 * Sets up a subtitle row with its fonts, arrow and bottom line, and places the line again on each
 * layout pass. Subclasses with their own layout call layoutSeparator themselves.
 */
#include "Widgets/SeparatorLineCell.h"

namespace veltrane {

SeparatorLineCell::SeparatorLineCell(std::string reuseIdentifier, int detailLines)
    : kit::TableViewCell(kit::TableViewCellStyle::Subtitle, std::move(reuseIdentifier))
{
    textLabel()->setFont(kit::Font::systemFont(16));
    textLabel()->setTextAlignment(kit::TextAlignment::Left);
    detailTextLabel()->setFont(kit::Font::systemFont(12));
    detailTextLabel()->setNumberOfLines(detailLines);
    // This is the first call, so the line exists before any layout and layoutSeparator can use it
    // without a check.
    setSeperatorLineImage(kit::Image::named("CellSepLine.png"));
    setAccessoryView(kit::make<kit::ImageView>(kit::Image::named("CellArrow.png")));
}

void SeparatorLineCell::setSeperatorLineImage(const kit::Image& image)
{
    if (_seperatorLine)
        return;
    _seperatorLine = kit::make<kit::ImageView>(image);
    contentView()->addSubview(_seperatorLine);
}

void SeparatorLineCell::layoutSeparator()
{
    kit::Rect content = contentView()->bounds();
    double lineHeight = _seperatorLine->image().size().height;
    // For content of 300 by 60 and an image 2 high, the line lies at y 58 and is 320 wide.
    _seperatorLine->setFrame({ 0, content.height() - lineHeight, content.width() + 20, lineHeight });
}

void SeparatorLineCell::layoutSubviews()
{
    // The line is placed after the base layout so that it uses the content bounds that layout
    // leaves.
    kit::TableViewCell::layoutSubviews();
    layoutSeparator();
}

} // namespace veltrane
