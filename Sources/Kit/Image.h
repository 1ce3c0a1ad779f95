#pragma once

#include "Kit/Geometry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::kit {

// Decoded pixels, straight (non-premultiplied) RGBA, 8 bits per channel, rows top to bottom.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// An immutable picture. A missing or undecodable image is an empty image (size zero, no pixels), so
// callers never branch on failure; `isEmpty()` tells the difference when they must.
class Image {
public:
    Image() = default;

    // Artwork by name from the resources folder: "Name.png" and "Name" both find "Name@2x.png"
    // (scale 2) before "Name.png" (scale 1). Named images are cached.
    static Image named(const std::string& name);
    // Any file; a "@2x" in the name gives scale 2.
    static Image fromFile(const std::filesystem::path& path);
    // PNG, JPEG, GIF or BMP bytes (for example from the network).
    static Image fromBytes(std::string_view bytes, double scale = 1);
    // The same, with the pixels scaled down on decode so that neither side passes
    // `maximumPixelSide`; the size in points stays the picture's own (the scale drops instead), so a
    // page lays out alike and only the memory it holds is bounded.
    static Image fromBytes(std::string_view bytes, double scale, int maximumPixelSide);
    // Whether the bytes are a picture the decoder takes (its header read, nothing decoded).
    static bool isPicture(std::string_view bytes);
    // The bytes the decoded pixels take.
    std::size_t byteCount() const { return _bitmap ? _bitmap->rgba.size() : 0; }
    static Image fromBitmap(Bitmap bitmap, double scale = 1);

    static std::filesystem::path resourcesDirectory();
    static void setResourcesDirectory(std::filesystem::path directory);

    bool isEmpty() const { return !_bitmap || _bitmap->width == 0; }
    // Size in points (pixels divided by the scale).
    Size size() const;
    double scale() const { return _scale; }
    const Bitmap* bitmap() const { return _bitmap.get(); }
    // For caches keyed by the pixels that must not keep them alive.
    std::weak_ptr<const Bitmap> weakBitmap() const { return _bitmap; }
    // Where the image came from, for inspection ("Icon.png"); empty for decoded bytes.
    const std::string& name() const { return _name; }

    // Caps in points that keep their size when the image is drawn larger; the middle stretches.
    Image stretchable(double leftCapWidth, double topCapHeight) const;
    Image resizable(EdgeInsets capInsets) const;
    const EdgeInsets& capInsets() const { return _capInsets; }
    bool isStretchable() const { return _stretchable; }

    bool operator==(const Image& other) const
    {
        return _bitmap == other._bitmap && _scale == other._scale && _capInsets == other._capInsets;
    }

private:
    std::shared_ptr<const Bitmap> _bitmap;
    double _scale = 1;
    EdgeInsets _capInsets;
    bool _stretchable = false;
    std::string _name;
};

} // namespace veltrane::kit
