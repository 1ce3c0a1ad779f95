/*
 * Supplies the values that make the shared list screen the public one: 48-high add row, custom
 * image button, and built-in records restored before each read.
 */
#include "APNSwitch/Screens/InternetViewController.h"

namespace veltrane {

const ApnListViewController::Traits InternetViewController::listTraits {
    .kind = ApnListKind::Internet,
    .layout = "InternetViewController",
    .addRowHeight = 48,
    .emptyListUsesAddRowHeight = false,
    .rowImage = "InternetTableRowImg",
    .addButtonType = kit::ButtonType::Custom,
    .addButtonFrame = { 100, 10, 120, 30 },
    .createsBuiltIns = true,
};

} // namespace veltrane
