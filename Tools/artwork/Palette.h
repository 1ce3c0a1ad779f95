#pragma once

namespace artwork {

// One colour in 0…1 components; `alpha` 1 is opaque.
struct Colour {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static constexpr Colour rgb(int r, int g, int b, double a = 1)
    {
        return Colour { r / 255.0, g / 255.0, b / 255.0, a };
    }
    constexpr Colour withAlpha(double a) const { return Colour { red, green, blue, a }; }
    // Mixes towards `other` by `amount` (0 keeps this colour, 1 gives `other`).
    constexpr Colour mixed(Colour other, double amount) const
    {
        return Colour { red + (other.red - red) * amount, green + (other.green - green) * amount,
            blue + (other.blue - blue) * amount, alpha + (other.alpha - alpha) * amount };
    }
};

// The house colours. The first five are fixed by the screens themselves (bar tint, segment titles,
// the activation buttons and the contacts progress fill); the rest are chosen to sit with them.
namespace palette {
    inline constexpr Colour barTint = Colour::rgb(32, 40, 70);
    inline constexpr Colour segmentTitle = Colour::rgb(0xbf, 0xd2, 0xe9);
    inline constexpr Colour activateGreen = Colour::rgb(137, 206, 21);
    inline constexpr Colour steelBlue = Colour::rgb(71, 101, 157);
    inline constexpr Colour progressFill = Colour::rgb(0x0e, 0x15, 0x27);

    inline constexpr Colour barTop = Colour::rgb(52, 62, 100);
    inline constexpr Colour barBottom = Colour::rgb(22, 28, 52);
    inline constexpr Colour barHighlight = Colour::rgb(96, 110, 156);
    inline constexpr Colour white = Colour::rgb(255, 255, 255);
    inline constexpr Colour card = Colour::rgb(250, 251, 253);
    inline constexpr Colour page = Colour::rgb(236, 240, 246);
    inline constexpr Colour pageDeep = Colour::rgb(214, 222, 234);
    inline constexpr Colour rule = Colour::rgb(213, 219, 229);
    inline constexpr Colour textDark = Colour::rgb(44, 50, 66);
    inline constexpr Colour textGrey = Colour::rgb(112, 121, 140);
    inline constexpr Colour iconGrey = Colour::rgb(160, 170, 192);
    inline constexpr Colour alertRed = Colour::rgb(224, 57, 62);
    inline constexpr Colour warmOrange = Colour::rgb(236, 146, 48);
} // namespace palette

} // namespace artwork
