#pragma once

#include "Kit/View.h"

#include <cairo.h>

#include <filesystem>
#include <memory>
#include <string>

namespace veltrane::render {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePointer = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// A view tree drawn once into pixels: what `shot NAME` writes and what pixel tests read.
class Snapshot {
public:
    // The view's bounds at `scale` pixels per point, on a transparent background.
    static SurfacePointer render(const kit::View& view, double scale = 2, double now = 0);
    // PNG bytes of a surface.
    static std::string encodePng(cairo_surface_t* surface);
    // Written whole and atomically.
    static bool writePng(cairo_surface_t* surface, const std::filesystem::path& path);
    static bool writePng(const kit::View& view, const std::filesystem::path& path, double scale = 2);

    // The pixel at (x, y) in device pixels, straight (unpremultiplied) 0…255 components.
    struct Pixel {
        int red = 0, green = 0, blue = 0, alpha = 0;
        bool operator==(const Pixel&) const = default;
    };
    static Pixel pixelAt(cairo_surface_t* surface, int x, int y);
    // The pixel under a point, given in points.
    static Pixel pixelAtPoint(cairo_surface_t* surface, double x, double y, double scale = 2);
};

} // namespace veltrane::render
