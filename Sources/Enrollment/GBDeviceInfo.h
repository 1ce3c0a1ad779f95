#pragma once

#include "Platform/MainScreen.h"

#include <string>
#include <string_view>

namespace veltrane {

// Hardware family of a handset.
enum DeviceFamily : int {
    DeviceFamilyUnknown = 0,
    DeviceFamilyiPhone = 1,
    DeviceFamilyiPad = 2,
    DeviceFamilyiPod = 3,
};

// Screen class of a handset, by the main screen's size in points.
enum DeviceDisplay : int {
    DeviceDisplayUnknown = 0,
    DeviceDisplayiPad = 1, // 768 x 1024
    DeviceDisplayiPhone35 = 2, // 320 x 480
    DeviceDisplayiPhone4 = 3, // 320 x 568, the taller 4-inch screen
};

// The device details record, in the order the record lists them.
struct DeviceDetails {
    int model = 0;
    int family = DeviceFamilyUnknown;
    int display = DeviceDisplayUnknown;
    unsigned majorModelNumber = 0;
    unsigned minorModelNumber = 0;
    bool operator==(const DeviceDetails&) const = default;
};

// Classifies the handset's hardware by its machine identifier ("iPhone3,1") and its screen by
// size. Stateless: every call reads the platform afresh; safe from any thread.
class GBDeviceInfo {
public:
    static DeviceDetails deviceDetails();
    // The `machine` field of uname().
    static std::string rawSystemInfoString();
    // The classification itself, for a given identifier and screen.
    static DeviceDetails deviceDetailsFor(std::string_view machine, MainScreen::Size screen);
};

} // namespace veltrane
