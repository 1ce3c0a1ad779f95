#pragma once

#include "Kit/Image.h"

#include <cairo.h>

#include <cstddef>
#include <list>
#include <memory>
#include <unordered_map>

namespace veltrane::render {

// Decoded pictures turned into Cairo surfaces (premultiplied ARGB) once, not on every frame. The
// cache only watches the bitmap it converted: a picture nobody holds any more (the closed screen's)
// takes its surface with it, and an entry whose bitmap is gone never answers for a new bitmap at the
// same address. The least recently drawn pictures leave first once the budget is spent.
class ImageSurfaceCache {
public:
    explicit ImageSurfaceCache(std::size_t budgetBytes = 64u << 20);
    ~ImageSurfaceCache();
    ImageSurfaceCache(const ImageSurfaceCache&) = delete;
    ImageSurfaceCache& operator=(const ImageSurfaceCache&) = delete;

    // A surface of the image's pixels, owned by the cache (valid until the next call); null for an
    // empty image.
    cairo_surface_t* surfaceFor(const kit::Image& image);
    std::size_t size() const { return _entries.size(); }
    // Drops the surfaces of pictures that no longer exist.
    void releaseUnused();

    // Straight RGBA to a new premultiplied surface; the caller destroys it.
    static cairo_surface_t* makeSurface(const kit::Bitmap& bitmap);

private:
    struct Entry {
        const kit::Bitmap* key;
        std::weak_ptr<const kit::Bitmap> bitmap;
        cairo_surface_t* surface;
        std::size_t bytes;
    };
    void evictOverBudget();
    void erase(std::list<Entry>::iterator entry);

    std::size_t _budget;
    std::size_t _bytes = 0;
    std::list<Entry> _entries; // most recently used first
    std::unordered_map<const kit::Bitmap*, std::list<Entry>::iterator> _index;
};

} // namespace veltrane::render
