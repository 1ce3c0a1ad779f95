#include "Render/ImageSurfaceCache.h"

#include <cstdint>
#include <cstring>
#include <iterator>

namespace veltrane::render {

ImageSurfaceCache::ImageSurfaceCache(std::size_t budgetBytes)
    : _budget(budgetBytes)
{
}

ImageSurfaceCache::~ImageSurfaceCache()
{
    for (auto& entry : _entries)
        cairo_surface_destroy(entry.surface);
}

cairo_surface_t* ImageSurfaceCache::makeSurface(const kit::Bitmap& bitmap)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return surface;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const std::uint8_t* source = bitmap.rgba.data();
    for (int y = 0; y < bitmap.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < bitmap.width; ++x, source += 4) {
            std::uint32_t alpha = source[3];
            auto premultiply = [alpha](std::uint32_t channel) { return (channel * alpha + 127) / 255; };
            row[x] = (alpha << 24) | (premultiply(source[0]) << 16) | (premultiply(source[1]) << 8)
                | premultiply(source[2]);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

cairo_surface_t* ImageSurfaceCache::surfaceFor(const kit::Image& image)
{
    const kit::Bitmap* bitmap = image.bitmap();
    if (image.isEmpty() || !bitmap
        || bitmap->rgba.size() < static_cast<std::size_t>(bitmap->width) * bitmap->height * 4)
        return nullptr;
    if (auto found = _index.find(bitmap); found != _index.end()) {
        if (!found->second->bitmap.expired()) {
            _entries.splice(_entries.begin(), _entries, found->second);
            return found->second->surface;
        }
        erase(found->second);
    }
    releaseUnused();
    cairo_surface_t* surface = makeSurface(*bitmap);
    std::size_t bytes = static_cast<std::size_t>(bitmap->width) * bitmap->height * 4;
    _entries.push_front({ bitmap, image.weakBitmap(), surface, bytes });
    _index[bitmap] = _entries.begin();
    _bytes += bytes;
    evictOverBudget();
    return surface;
}

void ImageSurfaceCache::evictOverBudget()
{
    // The entry just added stays even when it alone is over the budget.
    while (_bytes > _budget && _entries.size() > 1)
        erase(std::prev(_entries.end()));
}

void ImageSurfaceCache::releaseUnused()
{
    for (auto entry = _entries.begin(); entry != _entries.end();) {
        auto next = std::next(entry);
        if (entry->bitmap.expired())
            erase(entry);
        entry = next;
    }
}

void ImageSurfaceCache::erase(std::list<Entry>::iterator entry)
{
    _bytes -= entry->bytes;
    cairo_surface_destroy(entry->surface);
    _index.erase(entry->key);
    _entries.erase(entry);
}

} // namespace veltrane::render
