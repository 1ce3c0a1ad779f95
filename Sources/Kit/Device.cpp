/*
 * Answers questions about the device by asking DeviceIdentity on each call, and derives the idiom
 * from the width of the main screen.
 */
#include "Kit/Device.h"

#include "Kit/Screen.h"
#include "Platform/DeviceIdentity.h"

namespace veltrane::kit {

Device& Device::current()
{
    static Device device;
    return device;
}

std::string Device::uniqueIdentifier() const
{
    return DeviceIdentity::uniqueIdentifier();
}

std::string Device::name() const
{
    return DeviceIdentity::deviceName();
}

std::string Device::systemName() const
{
    return DeviceIdentity::systemName();
}

std::string Device::systemVersion() const
{
    return DeviceIdentity::systemVersion();
}

// Computed afresh on each call: a width of 768 points gives Pad, 767 gives Phone.
UserInterfaceIdiom Device::userInterfaceIdiom() const
{
    // The tablet screen is the only one wider than a phone's.
    return Screen::main().bounds().width() >= 768 ? UserInterfaceIdiom::Pad : UserInterfaceIdiom::Phone;
}

} // namespace veltrane::kit
