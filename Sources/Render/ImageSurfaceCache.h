#pragma once

#include "Kit/Image.h"

#include <cairo.h>

#include <cstddef>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>

namespace veltrane::render {

// Decoded pictures turned into Cairo surfaces (premultiplied ARGB) once, not on every frame, and
// kept scaled to the size they are drawn at, so that a frame copies them pixel for pixel instead of
// filtering the full picture again. The cache only watches the bitmap it converted: a picture nobody
// holds any more (the closed screen's) takes its surfaces with it, and an entry whose bitmap is gone
// never answers for a new bitmap at the same address. The least recently drawn surfaces leave first
// once the budget (in bytes, both kinds together) is spent.
class ImageSurfaceCache {
public:
    explicit ImageSurfaceCache(std::size_t budgetBytes = 64u << 20);
    ~ImageSurfaceCache();
    ImageSurfaceCache(const ImageSurfaceCache&) = delete;
    ImageSurfaceCache& operator=(const ImageSurfaceCache&) = delete;

    // A surface of the image's pixels, owned by the cache (valid until the next call); null for an
    // empty image.
    cairo_surface_t* surfaceFor(const kit::Image& image);
    // Where a picture is drawn: its size and the fraction of a pixel its top-left falls on, in pixels.
    struct Placement {
        double width = 0, height = 0;
        double phaseX = 0, phaseY = 0;
        bool operator==(const Placement&) const = default;
    };
    // The picture filtered once to `placement` (pixels beyond its edges padded, as the full picture
    // is drawn), at `scale` pixels per point; owned by the cache. Null for an empty image.
    cairo_surface_t* scaledSurfaceFor(const kit::Image& image, const Placement& placement, double scale);
    std::size_t size() const { return _entries.size(); }
    std::size_t bytes() const { return _bytes; }
    // Drops the surfaces of pictures that no longer exist.
    void releaseUnused();
    // Memory is short: the scaled copies go (they are made again when drawn).
    void releaseScaled();

    // Straight RGBA to a new premultiplied surface; the caller destroys it.
    static cairo_surface_t* makeSurface(const kit::Bitmap& bitmap);

private:
    struct Key {
        const kit::Bitmap* bitmap;
        // Empty for the picture at its own size.
        std::optional<Placement> placement;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    struct Entry {
        Key key;
        std::weak_ptr<const kit::Bitmap> bitmap;
        cairo_surface_t* surface;
        std::size_t bytes;
    };
    cairo_surface_t* find(const Key& key);
    cairo_surface_t* keep(const Key& key, const kit::Image& image, cairo_surface_t* surface);
    static bool hasPixels(const kit::Image& image);
    void evictOverBudget();
    void erase(std::list<Entry>::iterator entry);

    std::size_t _budget;
    std::size_t _bytes = 0;
    std::list<Entry> _entries; // most recently used first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> _index;
};

} // namespace veltrane::render
