#pragma once

#include "Platform/PlistValue.h"

namespace veltrane {

// Installing an application: its `address` is handed to the platform's URL opener unchanged.
// The opener decides which schemes the desktop may open; the outcome is not checked further.
class AppInstaller {
public:
    // False when the application has no address, the address is not a URL, or the opener refused.
    static bool install(const PlistValue& application);
};

} // namespace veltrane
