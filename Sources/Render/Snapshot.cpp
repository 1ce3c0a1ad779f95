#include "Render/Snapshot.h"

#include "Platform/AtomicFile.h"
#include "Platform/RunLoop.h"
#include "Render/ViewRenderer.h"

#include <cmath>
#include <cstdint>

namespace veltrane::render {

SurfacePointer Snapshot::render(const kit::View& view, double scale, double now)
{
    kit::Rect frame = view.presentationFrame();
    int width = std::max(1, static_cast<int>(std::ceil(frame.width() * scale)));
    int height = std::max(1, static_cast<int>(std::ceil(frame.height() * scale)));
    SurfacePointer surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    cairo_surface_set_device_scale(surface.get(), scale, scale);
    cairo_t* cairo = cairo_create(surface.get());
    ImageSurfaceCache images;
    PaintContext context { cairo, now > 0 ? now : RunLoop::main().now(), scale, &images };
    ViewRenderer(context).drawRoot(view);
    cairo_destroy(cairo);
    cairo_surface_flush(surface.get());
    return surface;
}

std::string Snapshot::encodePng(cairo_surface_t* surface)
{
    std::string bytes;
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
    return pixelAt(surface, static_cast<int>(std::floor(x * scale)), static_cast<int>(std::floor(y * scale)));
}

} // namespace veltrane::render
