#pragma once

#include "APNSwitch/ApnInfo.h"

namespace veltrane {

// What a list screen asks of the APN settings screen that holds it: open the forms.
class ApnListDelegate {
public:
    virtual ~ApnListDelegate() = default;
    virtual void navaddApnInfo() = 0;
    virtual void navEditApnInfo(const ApnInfo& record) = 0;
};

} // namespace veltrane
