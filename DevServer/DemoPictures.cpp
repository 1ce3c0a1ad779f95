/*
 * Paints a seeded RGB picture row by row and lets stb encode it in memory. Both public methods run
 * the same painter, so equal size and seed give equal pixels before encoding, and both pass a
 * callback that gathers the encoder's output in a string. No state is kept between calls.
 */
#include "DevServer/DemoPictures.h"

// The implementation is compiled into libstb; only the declarations come from the header.
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace veltrane::devserver {

namespace {

    struct Rgb {
        double red, green, blue;
    };

    // The cosine repeats after a whole turn of hue, so callers may pass hues past 1. Lightness
    // sets a floor and the hue adds up to 40 percent: at 0.9 a channel runs from 137.7 to 239.7.
    Rgb colourFromHue(double hue, double lightness)
    {
        auto channel = [&](double offset) {
            double value = 0.5 + 0.5 * std::cos(2 * M_PI * (hue + offset));
            return 255 * (lightness * 0.6 + value * 0.4);
        };
        return { channel(0), channel(1.0 / 3), channel(2.0 / 3) };
    }

    std::vector<std::uint8_t> paint(int width, int height, unsigned seed)
    {
        // Keeps the fractional part: seed 10 gives 1.37, so hue 0.37.
        double hue = (seed * 0.137) - std::floor(seed * 0.137);
        Rgb top = colourFromHue(hue, 0.9);
        Rgb bottom = colourFromHue(hue + 0.25, 0.5);
        // The centre stays between a quarter and three quarters of the width: seed 7 gives 55433 %
        // 100 = 33, so 0.415 of it.
        double circleX = width * (0.25 + 0.5 * ((seed * 7919) % 100) / 100.0);
        double circleY = height * 0.45;
        double radius = std::min(width, height) * 0.28;
        std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * height * 3);
        for (int y = 0; y < height; ++y) {
            // The max keeps a picture one row high from dividing by zero.
            double mix = static_cast<double>(y) / std::max(1, height - 1);
            for (int x = 0; x < width; ++x) {
                Rgb colour { top.red + (bottom.red - top.red) * mix, top.green + (bottom.green - top.green) * mix,
                    top.blue + (bottom.blue - top.blue) * mix };
                double distance = std::hypot(x - circleX, y - circleY);
                if (distance < radius) {
                    // Falls from 1 at the centre to 0 at the rim, so the circle has no hard edge.
                    double glow = 1 - distance / radius;
                    colour = { colour.red + (255 - colour.red) * glow * 0.7,
                        colour.green + (255 - colour.green) * glow * 0.7,
                        colour.blue + (255 - colour.blue) * glow * 0.7 };
                }
                // A band of stripes along the bottom, so pictures differ beyond their colours.
                if (y > height * 0.8 && ((x + static_cast<int>(seed) * 5) / 12) % 2 == 0)
                    colour = { colour.red * 0.85, colour.green * 0.85, colour.blue * 0.85 };
                auto* pixel = &pixels[(static_cast<size_t>(y) * width + x) * 3];
                // Clamped first, because converting an out-of-range double to a byte is undefined.
                pixel[0] = static_cast<std::uint8_t>(std::clamp(colour.red, 0.0, 255.0));
                pixel[1] = static_cast<std::uint8_t>(std::clamp(colour.green, 0.0, 255.0));
                pixel[2] = static_cast<std::uint8_t>(std::clamp(colour.blue, 0.0, 255.0));
            }
        }
        return pixels;
    }

    void appendBytes(void* context, void* data, int size)
    {
        // Appending keeps the output whole when the encoder delivers it in several pieces.
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    }

} // namespace

std::string DemoPictures::png(int width, int height, unsigned seed)
{
    auto pixels = paint(width, height, seed);
    std::string encoded;
    stbi_write_png_to_func(appendBytes, &encoded, width, height, 3, pixels.data(), width * 3);
    return encoded;
}

std::string DemoPictures::jpeg(int width, int height, unsigned seed)
{
    auto pixels = paint(width, height, seed);
    std::string encoded;
    // The last argument is the JPEG quality, out of 100.
    stbi_write_jpg_to_func(appendBytes, &encoded, width, height, 3, pixels.data(), 85);
    return encoded;
}

} // namespace veltrane::devserver
