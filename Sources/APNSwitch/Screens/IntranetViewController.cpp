/*
 * Supplies the fixed traits that the header's constructor passes to ApnListViewController, which
 * turn the shared list screen into the private-network list.
 */
#include "APNSwitch/Screens/IntranetViewController.h"

namespace veltrane {

const ApnListViewController::Traits IntranetViewController::listTraits {
    .kind = ApnListKind::Intranet,
    .layout = "IntranetViewController",
    .addRowHeight = 50,
    .emptyListUsesAddRowHeight = true,
    .rowImage = "IntrantTableRowImg.png",
    .addButtonType = kit::ButtonType::ContactAdd,
    .addButtonFrame = { 100, 12, 120, 30 },
    .createsBuiltIns = false,
};

} // namespace veltrane
