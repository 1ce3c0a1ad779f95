#include "Render/ImageSurfaceCache.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace veltrane {
namespace {

    kit::Image solidPicture(int side, std::uint8_t red)
    {
        kit::Bitmap bitmap;
        bitmap.width = side;
        bitmap.height = side;
        for (int pixel = 0; pixel < side * side; ++pixel)
            bitmap.rgba.insert(bitmap.rgba.end(), { red, 0, 0, 255 });
        return kit::Image::fromBitmap(std::move(bitmap));
    }

    // A screen opened and closed again and again must not leave its pictures' surfaces behind:
    // once nobody holds a picture, the cache lets go of it instead of filling its budget.
    TEST(ImageSurfaceCacheTest, PicturesNobodyHoldsLeaveTheCache)
    {
        render::ImageSurfaceCache cache;
        kit::Image artwork = solidPicture(4, 10);
        ASSERT_NE(cache.surfaceFor(artwork), nullptr);
        for (int screen = 0; screen < 5; ++screen) {
            kit::Image lead = solidPicture(8, static_cast<std::uint8_t>(screen));
            ASSERT_NE(cache.surfaceFor(lead), nullptr);
        }
        {
            kit::Image next = solidPicture(8, 99);
            ASSERT_NE(cache.surfaceFor(next), nullptr);
            EXPECT_EQ(cache.size(), 2u);
        }
        cache.releaseUnused();
        // The picture still held keeps its surface: drawing it again converts nothing.
        cairo_surface_t* surface = cache.surfaceFor(artwork);
        EXPECT_EQ(cache.surfaceFor(artwork), surface);
        EXPECT_EQ(cache.size(), 1u);
    }

    // A new picture at the address of a freed one is converted afresh, never given the old pixels.
    TEST(ImageSurfaceCacheTest, NewPictureIsNeverGivenAFreedOnesSurface)
    {
        render::ImageSurfaceCache cache;
        for (std::uint8_t red : { 200, 40, 90 }) {
            kit::Image picture = solidPicture(2, red);
            cairo_surface_t* surface = cache.surfaceFor(picture);
            ASSERT_NE(surface, nullptr);
            auto* data = cairo_image_surface_get_data(surface);
            EXPECT_EQ(data[2], red) << "red channel of the first pixel (ARGB32, little-endian)";
        }
    }

} // namespace
} // namespace veltrane
