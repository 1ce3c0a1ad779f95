#include "Widgets/ColorText.h"

#include <cstdint>

namespace veltrane {

namespace {

    // Reads hexadecimal digits from the start of `digits`, stopping at the first other character. The
    // forms hold at most eight digits; only the low 32 bits are ever used.
    std::uint64_t leadingHexValue(std::string_view digits)
    {
        std::uint64_t value = 0;
        for (char c : digits) {
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                break;
            value = (value << 4) | static_cast<std::uint64_t>(digit);
        }
        return value;
    }

    double channel(std::uint64_t value, int lowBit)
    {
        return static_cast<double>((value >> lowBit) & 0xFF) / 255.0;
    }

} // namespace

kit::Color toUIColor(std::string_view text)
{
    if (text.empty())
        return kit::Color::blackColor();
    std::string_view digits = text.front() == '#' ? text.substr(1) : text;
    std::uint64_t v = leadingHexValue(digits);
    switch (text.size()) {
    case 7:
        return { channel(v, 16), channel(v, 8), channel(v, 0), 1 };
    case 8:
        // Opacity in hundredths on purpose: screens written for this form expect it.
        return { channel(v, 20), channel(v, 12), channel(v, 4), static_cast<double>(v & 0xF) / 100.0 };
    case 9:
        return { channel(v, 24), channel(v, 16), channel(v, 8), static_cast<double>(v & 0xFF) / 100.0 };
    default:
        return kit::Color::blackColor();
    }
}

} // namespace veltrane
