/*
 * Converts pictures to Cairo surfaces and keeps them in a list ordered by use, with an index from
 * key to list position. Full-size and scaled copies share the list, the index and the byte budget;
 * a scaled copy is painted from the full-size one, which is made first if needed. Lookups go
 * through `find`, new surfaces enter through `keep`, and single entries leave through `erase`,
 * which holds list, index and byte count in step.
 */
#include "Render/ImageSurfaceCache.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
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
    // A failed surface has no pixels to write; it is returned in its error state, not as null.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return surface;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const std::uint8_t* source = bitmap.rgba.data();
    for (int y = 0; y < bitmap.height; ++y) {
        // Cairo's rows start `stride` bytes apart, while the source is packed with no gap between
        // rows.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < bitmap.width; ++x, source += 4) {
            std::uint32_t alpha = source[3];
            // Adding 127 rounds to the nearest value: channel 100 at alpha 129 is 12900 / 255 =
            // 50.6 and gives 51, where plain division would give 50.
            auto premultiply = [alpha](std::uint32_t channel) { return (channel * alpha + 127) / 255; };
            row[x] = (alpha << 24) | (premultiply(source[0]) << 16) | (premultiply(source[1]) << 8)
                | premultiply(source[2]);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

std::size_t ImageSurfaceCache::KeyHash::operator()(const Key& key) const
{
    std::size_t hash = std::hash<const void*>()(key.bitmap);
    if (key.placement)
        for (double value :
            { key.placement->width, key.placement->height, key.placement->phaseX, key.placement->phaseY })
            hash = hash * 31 + std::hash<double>()(value);
    return hash;
}

// `makeSurface` reads width × height × 4 bytes without checking, so callers come through here
// first. The cast comes first because 30,000 × 30,000 × 4 does not fit an int.
bool ImageSurfaceCache::hasPixels(const kit::Image& image)
{
    const kit::Bitmap* bitmap = image.bitmap();
    return !image.isEmpty() && bitmap
        && bitmap->rgba.size() >= static_cast<std::size_t>(bitmap->width) * bitmap->height * 4;
}

cairo_surface_t* ImageSurfaceCache::find(const Key& key)
{
    auto found = _index.find(key);
    if (found == _index.end())
        return nullptr;
    if (found->second->bitmap.expired()) {
        // `erase` takes its iterator by value, so it can remove the index entry that `found`
        // points to.
        erase(found->second);
        return nullptr;
    }
    _entries.splice(_entries.begin(), _entries, found->second);
    return found->second->surface;
}

// Takes over `surface`. The key must not be in the index yet, which both callers ensure with
// `find`; otherwise the old entry would stay in the list with nothing pointing to it.
cairo_surface_t* ImageSurfaceCache::keep(const Key& key, const kit::Image& image, cairo_surface_t* surface)
{
    // Surfaces of vanished pictures go first, so that they don't push out ones still in use.
    releaseUnused();
    // Counts the memory really held, row padding included: 100 × 50 pixels at a stride of 400 are
    // 20,000 bytes.
    std::size_t bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(surface))
        * static_cast<std::size_t>(cairo_image_surface_get_height(surface));
    _entries.push_front({ key, image.weakBitmap(), surface, bytes });
    _index[key] = _entries.begin();
    _bytes += bytes;
    evictOverBudget();
    return surface;
}

cairo_surface_t* ImageSurfaceCache::surfaceFor(const kit::Image& image)
{
    if (!hasPixels(image))
        return nullptr;
    Key key { image.bitmap(), std::nullopt };
    if (cairo_surface_t* kept = find(key))
        return kept;
    return keep(key, image, makeSurface(*image.bitmap()));
}

cairo_surface_t* ImageSurfaceCache::scaledSurfaceFor(const kit::Image& image, const Placement& placement, double scale)
{
    // A zero size would give the scale below a matrix that cannot be inverted.
    if (!hasPixels(image) || placement.width <= 0 || placement.height <= 0)
        return nullptr;
    Key key { image.bitmap(), placement };
    if (cairo_surface_t* kept = find(key))
        return kept;
    // Borrowed from the cache, so it must be painted before `keep` below, which may evict it.
    cairo_surface_t* full = surfaceFor(image);
    // The same filter at the same pixel phase as drawing the full picture into the frame would use.
    int width = static_cast<int>(std::ceil(placement.phaseX + placement.width));
    // Room for the shifted edge: a phase of 0.25 and a size of 100 need 101 pixels.
    int height = static_cast<int>(std::ceil(placement.phaseY + placement.height));
    cairo_surface_t* scaled = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cairo = cairo_create(scaled);
    // Moved before scaling, because the phase is in target pixels and must not be scaled with the
    // picture.
    cairo_translate(cairo, placement.phaseX, placement.phaseY);
    cairo_scale(cairo, placement.width / image.bitmap()->width, placement.height / image.bitmap()->height);
    cairo_set_source_surface(cairo, full, 0, 0);
    // Samples past the border repeat the edge pixels; otherwise the edges would blend with
    // transparency.
    cairo_pattern_set_extend(cairo_get_source(cairo), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_GOOD);
    cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cairo);
    cairo_destroy(cairo);
    cairo_surface_flush(scaled);
    // Set after painting, which works in raw pixels. From here 101 pixels at scale 2 measure 50.5
    // points.
    cairo_surface_set_device_scale(scaled, scale, scale);
    return keep(key, image, scaled);
}

void ImageSurfaceCache::releaseScaled()
{
    for (auto entry = _entries.begin(); entry != _entries.end();) {
        // Taken before `erase`, which invalidates `entry`.
        auto next = std::next(entry);
        if (entry->key.placement)
            erase(entry);
        entry = next;
    }
}

// Evicts from the back, where `find` and `keep` leave the entries unused for longest.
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
    // The key lives in the list node, so the index entry must go before the node does.
    _index.erase(entry->key);
    _entries.erase(entry);
}

} // namespace veltrane::render
