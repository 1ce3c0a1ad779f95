/*
 * Holds a cairo image surface and turns its pixels into PNG or JPEG bytes. Drawing goes through
 * the context in points, and the encoders read the surface at pixel size. Both encoders deliver
 * their output in pieces to a callback that appends to a string, and failure comes back as an
 * empty string.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stb_image_write.h>
#include <vector>

namespace artwork {

namespace {

    cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length)
    {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    }

    void appendJpegChunk(void* context, void* data, int size)
    {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    }

    // Cairo keeps premultiplied native-endian ARGB; over white, a premultiplied channel c with alpha a
    // becomes c + (255 - a).
    std::uint8_t overWhite(std::uint32_t pixel, int shift)
    {
        // With alpha 128 and a premultiplied channel of 64, the result is 64 + 127 = 191. The
        // minimum guards the narrowing to one byte.
        std::uint32_t alpha = pixel >> 24;
        std::uint32_t channel = (pixel >> shift) & 0xff;
        return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, channel + (255 - alpha)));
    }

} // namespace

// The initialisers rely on the order of the members: the pixel sizes must exist before the
// surface, and the surface before the context.
Canvas::Canvas(double widthPoints, double heightPoints, double scale)
    : _width(widthPoints)
    , _height(heightPoints)
    , _pixelWidth(static_cast<int>(std::lround(widthPoints * scale)))
    , _pixelHeight(static_cast<int>(std::lround(heightPoints * scale)))
    , _surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, _pixelWidth, _pixelHeight))
    , _context(cairo_create(_surface))
{
    cairo_scale(_context, scale, scale);
}

// The context holds its own reference to the surface, so both have to be released.
Canvas::~Canvas()
{
    cairo_destroy(_context);
    cairo_surface_destroy(_surface);
}

std::string Canvas::pngBytes() const
{
    cairo_surface_flush(_surface);
    std::string bytes;
    if (cairo_surface_write_to_png_stream(_surface, appendToString, &bytes) != CAIRO_STATUS_SUCCESS)
        return {};
    return bytes;
}

std::string Canvas::jpegBytes(int quality) const
{
    // Cairo must finish pending drawing before the pixel memory is read directly.
    cairo_surface_flush(_surface);
    const unsigned char* data = cairo_image_surface_get_data(_surface);
    int stride = cairo_image_surface_get_stride(_surface);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(_pixelWidth) * _pixelHeight * 3);
    for (int y = 0; y < _pixelHeight; ++y) {
        // The stride is in bytes and may exceed four times the width, so the row is found before
        // the cast to pixels.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < _pixelWidth; ++x) {
            std::size_t at = (static_cast<std::size_t>(y) * _pixelWidth + x) * 3;
            rgb[at] = overWhite(row[x], 16);
            rgb[at + 1] = overWhite(row[x], 8);
            rgb[at + 2] = overWhite(row[x], 0);
        }
    }
    std::string bytes;
    if (!stbi_write_jpg_to_func(appendJpegChunk, &bytes, _pixelWidth, _pixelHeight, 3, rgb.data(), quality))
        return {};
    return bytes;
}

} // namespace artwork
