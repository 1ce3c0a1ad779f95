/*
 * Lays out a category row with one title line beside the icon.
 */
#include "Apps/Screens/AppCatalogItemCell.h"

namespace veltrane {

AppCatalogItemCell::AppCatalogItemCell(std::string reuseIdentifier)
    : AppItemCell(std::move(reuseIdentifier))
{
}

void AppCatalogItemCell::layoutSubviews()
{
    // Calls the kit's base layout directly, bypassing AppItemCell's own. The title is then
    // centred: 69 points of height and a 21-point line put it at y = 24.
    kit::TableViewCell::layoutSubviews();
    layoutIconAndSeparator();
    kit::Rect content = contentView()->bounds();
    double titleHeight = textLabel()->font().lineHeight();
    textLabel()->setFrame({ textX, (content.height() - titleHeight) / 2, content.width() - textX, titleHeight });
    // An empty frame leaves the second line no space.
    detailTextLabel()->setFrame({});
}

} // namespace veltrane
