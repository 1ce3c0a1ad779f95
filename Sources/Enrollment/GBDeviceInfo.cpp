/*
 * Sorts a machine identifier and a screen size into the numbers of a DeviceDetails record. The
 * identifier's prefix chooses the family and the table in which the major number finds the model,
 * while the display is decided from the screen alone. What is not recognised stays 0, the unknown
 * value, instead of raising an error.
 */
#include "Enrollment/GBDeviceInfo.h"

#include "Platform/DeviceIdentity.h"

#include <array>

namespace veltrane {

namespace {

    // A single character read as a number: 0 when it is missing or not a digit.
    unsigned digitAt(std::string_view text, std::size_t index)
    {
        if (index >= text.size() || text[index] < '0' || text[index] > '9')
            return 0;
        return static_cast<unsigned>(text[index] - '0');
    }

    // Model codes of a family, indexed by major model number (index 0 is never a model).
    int modelFrom(const int* models, std::size_t count, unsigned major)
    {
        // The bound check covers major numbers beyond the table: a phone with major number 7 fails
        // 7 < 6 and gets model 0.
        return major < count ? models[major] : 0;
    }

    int phoneModel(unsigned major, unsigned minor)
    {
        // Here alone the minor number decides the model, so this case returns before the table,
        // whose entry 1 is never read.
        if (major == 1)
            return minor == 1 ? 1 : minor == 2 ? 2 : 0;
        static constexpr std::array<int, 6> models { 0, 0, 3, 4, 5, 6 };
        return modelFrom(models.data(), models.size(), major);
    }

    int displayFor(MainScreen::Size screen)
    {
        // Sizes must match exactly, width first: 1024 x 768 is unknown, not a tablet.
        if (screen == MainScreen::Size { 768, 1024 })
            return DeviceDisplayiPad;
        if (screen == MainScreen::Size { 320, 480 })
            return DeviceDisplayiPhone35;
        if (screen == MainScreen::Size { 320, 568 })
            return DeviceDisplayiPhone4;
        return DeviceDisplayUnknown;
    }

} // namespace

std::string GBDeviceInfo::rawSystemInfoString()
{
    return DeviceIdentity::machineIdentifier();
}

DeviceDetails GBDeviceInfo::deviceDetails()
{
    return deviceDetailsFor(rawSystemInfoString(), MainScreen::boundsSize());
}

DeviceDetails GBDeviceInfo::deviceDetailsFor(std::string_view machine, MainScreen::Size screen)
{
    DeviceDetails details;
    if (machine.starts_with("iPhone")) {
        details.family = DeviceFamilyiPhone;
        // In "iPhone3,1" index 6 holds '3' and index 8 holds '1', past the comma, which gives
        // model 4.
        details.majorModelNumber = digitAt(machine, 6);
        details.minorModelNumber = digitAt(machine, 8);
        details.model = phoneModel(details.majorModelNumber, details.minorModelNumber);
    } else if (machine.starts_with("iPad")) {
        static constexpr std::array<int, 5> tablets { 0, 7, 8, 9, 10 };
        details.family = DeviceFamilyiPad;
        // The prefix is two characters shorter than "iPhone", so the digits sit at 4 and 6:
        // "iPad2,1" gives 2 and 1, hence model 8.
        details.majorModelNumber = digitAt(machine, 4);
        details.minorModelNumber = digitAt(machine, 6);
        details.model = modelFrom(tablets.data(), tablets.size(), details.majorModelNumber);
    } else if (machine.starts_with("iPod")) {
        static constexpr std::array<int, 6> players { 0, 11, 12, 13, 14, 15 };
        details.family = DeviceFamilyiPod;
        details.majorModelNumber = digitAt(machine, 4);
        details.minorModelNumber = digitAt(machine, 6);
        details.model = modelFrom(players.data(), players.size(), details.majorModelNumber);
    }
    details.display = displayFor(screen);
    return details;
}

} // namespace veltrane
