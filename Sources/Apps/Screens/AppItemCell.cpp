/*
 * Fixes the shared picture-and-text cell to a square icon and a constant text offset.
 */
#include "Apps/Screens/AppItemCell.h"

namespace veltrane {

AppItemCell::AppItemCell(std::string reuseIdentifier)
    : PictureTextCell(std::move(reuseIdentifier), { .picture = { iconSide, iconSide }, .textX = textX })
{
}

} // namespace veltrane
