/*
 * Turns a view tree into a cairo image, the image into PNG bytes or a file, and reads single
 * pixels back. The view overload of writePng goes through render, then encodePng, then the atomic
 * file write. Encoding tries a fast libpng path first and falls back on cairo's own writer when
 * that fails. Cairo keeps colours multiplied by alpha, so both the fast encoder and pixelAt divide
 * it out again.
 */
#include "Render/Snapshot.h"

#include "Platform/AtomicFile.h"
#include "Platform/RunLoop.h"
#include "Render/ViewRenderer.h"

#include <png.h>
#include <zlib.h>

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <vector>

namespace veltrane::render {

SurfacePointer Snapshot::render(const kit::View& view, double scale, double now)
{
    kit::Rect frame = view.presentationFrame();
    // Partial pixels round up and an empty view still gets one pixel: 100.25 points at scale 2 is
    // 200.5, so 201 pixels.
    int width = std::max(1, static_cast<int>(std::ceil(frame.width() * scale)));
    int height = std::max(1, static_cast<int>(std::ceil(frame.height() * scale)));
    SurfacePointer surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    // With the device scale set, the painters go on drawing in points.
    cairo_surface_set_device_scale(surface.get(), scale, scale);
    cairo_t* cairo = cairo_create(surface.get());
    // This cache lives for one render only and must outlive the drawing, since the context holds
    // its address.
    ImageSurfaceCache images;
    // A time of zero or less means the main run loop's clock. A positive one fixes the moment, so
    // blinking and moving parts can be drawn repeatably.
    PaintContext context { cairo, now > 0 ? now : RunLoop::main().now(), scale, &images };
    ViewRenderer(context).drawRoot(view);
    cairo_destroy(cairo);
    cairo_surface_flush(surface.get());
    return surface;
}

namespace {

    // One row of cairo's premultiplied native-endian pixels as straight RGBA bytes.
    void straightenRow(const std::uint32_t* pixels, int width, bool opaque, std::uint8_t* out)
    {
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel = pixels[x];
            // RGB24 leaves the top byte undefined, so it can't be read as alpha.
            unsigned alpha = opaque ? 255 : pixel >> 24;
            unsigned channels[3] = { (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF };
            for (unsigned channel : channels) {
                // Half of alpha is added so that the division rounds to nearest. Channel 64 at
                // alpha 128 gives (16320 + 64) / 128 = 128. Alpha 0 is handled apart, as it would
                // divide by zero.
                if (alpha != 255)
                    channel = alpha == 0 ? 0 : (channel * 255 + alpha / 2) / alpha;
                *out++ = static_cast<std::uint8_t>(channel);
            }
            *out++ = static_cast<std::uint8_t>(alpha);
        }
    }

    // PNG written at zlib's fastest level: a shot is taken on the way to the next frame, and a
    // 640 × 960 frame took longer to compress at the default level than to start the app.
    bool encodeFast(cairo_surface_t* surface, std::string& bytes)
    {
        // Only these two formats hold the 32-bit pixels straightenRow reads. For others encodePng
        // uses cairo's writer.
        cairo_format_t format = cairo_image_surface_get_format(surface);
        if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
            return false;
        // Pending drawing must reach the image memory before its bytes are read directly.
        cairo_surface_flush(surface);
        int width = cairo_image_surface_get_width(surface);
        int height = cairo_image_surface_get_height(surface);
        int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        if (!info) {
            png_destroy_write_struct(&png, nullptr);
            return false;
        }
        // Made before setjmp, so that a jump back from libpng doesn't skip over its construction
        // and the vector is still freed on return.
        std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
        // A libpng error in the calls below lands here. Half-written output is dropped, so a
        // failure never passes for a picture.
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            bytes.clear();
            return false;
        }
        png_set_write_fn(
            png, &bytes,
            [](png_structp writer, png_bytep chunk, png_size_t length) {
                static_cast<std::string*>(png_get_io_ptr(writer))->append(reinterpret_cast<const char*>(chunk), length);
            },
            nullptr);
        png_set_compression_level(png, 1);
        png_set_compression_strategy(png, Z_RLE);
        // One filter for every row: choosing per row cost as much as compressing.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
            PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            // Rows start a stride apart, in bytes, which may be more than width times four.
            straightenRow(reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride), width,
                format == CAIRO_FORMAT_RGB24, row.data());
            png_write_row(png, row.data());
        }
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        return true;
    }

} // namespace

std::string Snapshot::encodePng(cairo_surface_t* surface)
{
    std::string bytes;
    if (encodeFast(surface, bytes))
        return bytes;
    bytes.clear();
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    return bytes;
}

bool Snapshot::writePng(cairo_surface_t* surface, const std::filesystem::path& path)
{
    std::string bytes = encodePng(surface);
    // Empty bytes count as a failed encoding, and no file is written then.
    return !bytes.empty() && AtomicFile::write(path, bytes, AtomicFile::Access::FollowUmask);
}

bool Snapshot::writePng(const kit::View& view, const std::filesystem::path& path, double scale)
{
    auto surface = render(view, scale);
    return writePng(surface.get(), path);
}

Snapshot::Pixel Snapshot::pixelAt(cairo_surface_t* surface, int x, int y)
{
    cairo_surface_flush(surface);
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    // Outside the image the result is all zeros, the same as a fully transparent pixel.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return {};
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    std::uint32_t value = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride)[x];
    int alpha = static_cast<int>(value >> 24);
    auto unpremultiply = [alpha](std::uint32_t channel) {
        return alpha == 0 ? 0 : static_cast<int>((channel * 255 + alpha / 2) / alpha);
    };
    return { unpremultiply((value >> 16) & 0xFF), unpremultiply((value >> 8) & 0xFF), unpremultiply(value & 0xFF),
        alpha };
}

Snapshot::Pixel Snapshot::pixelAtPoint(cairo_surface_t* surface, double x, double y, double scale)
{
    // Floor, not a plain cast, keeps points just left of or above the image outside it: -0.25 at
    // scale 2 is -0.5, which floors to -1, where a cast would give pixel 0.
    return pixelAt(surface, static_cast<int>(std::floor(x * scale)), static_cast<int>(std::floor(y * scale)));
}

} // namespace veltrane::render
