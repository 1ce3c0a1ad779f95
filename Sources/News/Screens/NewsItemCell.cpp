/*
 * Configures the shared picture-and-text row with the news list's picture size and text position.
 */
#include "News/Screens/NewsItemCell.h"

namespace veltrane {

NewsItemCell::NewsItemCell(std::string reuseIdentifier)
    : PictureTextCell(std::move(reuseIdentifier), { .picture = iconSize, .textX = textX, .clipsPicture = true })
{
}

} // namespace veltrane
