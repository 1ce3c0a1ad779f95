#include "APNSwitch/Screens/ApnAlert.h"

#include "Kit/AlertView.h"

#include <memory>

namespace veltrane {

void ApnAlert::show(const std::string& message)
{
    // The window keeps a shown alert until it is dismissed.
    std::make_shared<kit::AlertView>(title, message, std::weak_ptr<kit::AlertViewDelegate>(), button)->show();
}

} // namespace veltrane
