/*
 * Builds PNG and JPEG files in memory from seeded noise, so tests get real encoded pictures of
 * repeatable size without files on disk.
 */
#pragma once

#include <stb_image_write.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace veltrane::testsupport {

inline void appendBytes(void* context, void* data, int size)
{
    // The encoder may deliver its output in several pieces, so each call appends to the string
    // behind context.
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// An RGB picture of noise (so it compresses poorly), seeded for repeatable sizes.
inline std::vector<std::uint8_t> noisePixels(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    // Three bytes per pixel without row padding: 100 by 100 takes 30000 bytes. Widening width
    // first keeps the product out of int.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
    for (auto& p : pixels)
        p = static_cast<std::uint8_t>(random());
    return pixels;
}

inline std::string pngBytes(int width, int height, unsigned seed = 1)
{
    auto pixels = noisePixels(width, height, seed);
    std::string out;
    // The row stride is width * 3, matching the tightly packed pixels.
    stbi_write_png_to_func(appendBytes, &out, width, height, 3, pixels.data(), width * 3);
    return out;
}

inline std::string jpegBytes(int width, int height, int quality, unsigned seed = 1)
{
    auto pixels = noisePixels(width, height, seed);
    std::string out;
    stbi_write_jpg_to_func(appendBytes, &out, width, height, 3, pixels.data(), quality);
    return out;
}

} // namespace veltrane::testsupport
