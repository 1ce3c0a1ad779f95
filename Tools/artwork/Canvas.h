#pragma once

#include <cairo.h>
#include <string>

namespace artwork {

// An ARGB surface measured in points and drawn at `scale` pixels per point, as the handset's
// screen is. The context starts transparent with the scale already applied.
class Canvas {
public:
    Canvas(double widthPoints, double heightPoints, double scale);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* context() const { return _context; }
    double width() const { return _width; }
    double height() const { return _height; }
    int pixelWidth() const { return _pixelWidth; }
    int pixelHeight() const { return _pixelHeight; }

    // The encoded file, empty when encoding failed.
    std::string pngBytes() const;
    // JPEG of the picture flattened onto white (JPEG has no alpha).
    std::string jpegBytes(int quality) const;

private:
    double _width;
    double _height;
    int _pixelWidth;
    int _pixelHeight;
    cairo_surface_t* _surface;
    cairo_t* _context;
};

} // namespace artwork
