#include "Notifications/Screens/NotificationCell.h"

namespace veltrane {

NotificationCell::NotificationCell(std::string reuseIdentifier)
    : SeparatorLineCell(std::move(reuseIdentifier), 1)
{
}

} // namespace veltrane
