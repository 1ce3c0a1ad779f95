#include "Render/ImageSurfaceCache.h"

#include "Kit/Application.h"
#include "Kit/ImageView.h"
#include "Kit/Window.h"
#include "Render/Drawing.h"
#include "Render/FrameRenderer.h"
#include "Render/RenderSetup.h"
#include "Render/Snapshot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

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

    // A picture with detail in every pixel, so that any change of filter or phase shows.
    kit::Image gradient(int width, int height)
    {
        kit::Bitmap bitmap;
        bitmap.width = width;
        bitmap.height = height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bitmap.rgba.insert(bitmap.rgba.end(),
                    { std::uint8_t(x * 7 + y), std::uint8_t(y * 5), std::uint8_t((x ^ y) * 3),
                        std::uint8_t(128 + x % 128) });
        return kit::Image::fromBitmap(std::move(bitmap), 1);
    }

    // The picture filtered from its full size straight into the frame, as every frame once did.
    render::SurfacePointer filteredIntoFrame(const kit::Image& image, const kit::Rect& target, double alpha)
    {
        render::SurfacePointer frame(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 120));
        cairo_surface_set_device_scale(frame.get(), 2, 2);
        cairo_surface_t* full = render::ImageSurfaceCache::makeSurface(*image.bitmap());
        cairo_t* cairo = cairo_create(frame.get());
        cairo_set_source_rgb(cairo, 0.2, 0.6, 0.3);
        cairo_paint(cairo);
        cairo_rectangle(cairo, target.x(), target.y(), target.width(), target.height());
        cairo_clip(cairo);
        cairo_translate(cairo, target.x(), target.y());
        cairo_scale(cairo, target.width() / image.bitmap()->width, target.height() / image.bitmap()->height);
        cairo_set_source_surface(cairo, full, 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cairo), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_GOOD);
        cairo_paint_with_alpha(cairo, alpha);
        cairo_destroy(cairo);
        cairo_surface_destroy(full);
        return frame;
    }

    int largestChannelDifference(cairo_surface_t* one, cairo_surface_t* other)
    {
        int largest = 0;
        for (int y = 0; y < cairo_image_surface_get_height(one); ++y)
            for (int x = 0; x < cairo_image_surface_get_width(one); ++x) {
                auto a = render::Snapshot::pixelAt(one, x, y), b = render::Snapshot::pixelAt(other, x, y);
                for (int difference : { a.red - b.red, a.green - b.green, a.blue - b.blue, a.alpha - b.alpha })
                    largest = std::max(largest, std::abs(difference));
            }
        return largest;
    }

    // Drawn from the copy kept at its target's size, a picture looks as it did filtered into the frame
    // (the filter's rounding aside), wherever it falls on the pixel grid and however translucent.
    TEST(ImageSurfaceCacheTest, APictureDrawnFromItsScaledCopyLooksAsFilteredIntoTheFrame)
    {
        kit::Image picture = gradient(160, 90);
        struct Case {
            kit::Rect target;
            double alpha;
        };
        const Case cases[] = {
            { { 10, 10, 80, 45 }, 1 },
            { { 10.5, 20.5, 75, 42 }, 1 },
            { { 3.25, 7.75, 61.3, 33.1 }, 1 },
            { { 0, 0, 100, 60 }, 0.5 },
            { { -20, 30, 120, 70 }, 1 },
        };
        for (const Case& drawn : cases) {
            render::ImageSurfaceCache cache;
            render::SurfacePointer frame(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 120));
            cairo_surface_set_device_scale(frame.get(), 2, 2);
            cairo_t* cairo = cairo_create(frame.get());
            cairo_set_source_rgb(cairo, 0.2, 0.6, 0.3);
            cairo_paint(cairo);
            render::PaintContext context { cairo, 0, 2, &cache };
            render::Drawing::drawImage(context, picture, drawn.target, kit::ContentMode::ScaleToFill, drawn.alpha);
            cairo_destroy(cairo);
            std::size_t surfaces = cache.size();
            EXPECT_EQ(surfaces, 2u) << "the picture and its copy at " << drawn.target.x();
            auto reference = filteredIntoFrame(picture, drawn.target, drawn.alpha);
            EXPECT_LE(largestChannelDifference(frame.get(), reference.get()), 2) << "at " << drawn.target.x();
        }
    }

    TEST(ImageSurfaceCacheTest, ScaledCopiesAreMadeOncePerPlacementAndGoOnAMemoryWarning)
    {
        render::RenderSetup::install();
        kit::Application::shared().reset();
        kit::Application::shared().setStatusBarHidden(true);
        auto window = kit::make<kit::Window>(kit::Rect { 0, 0, 200, 120 });
        auto thumbnail = kit::make<kit::ImageView>(kit::Rect { 10, 10, 80, 45 });
        thumbnail->setImage(gradient(160, 90));
        window->addSubview(thumbnail);
        render::FrameRenderer frames({ 200, 120 }, 2);
        frames.render(*window, 0);
        std::size_t held = frames.images().bytes();
        EXPECT_EQ(frames.images().size(), 2u);
        // Moved by whole pixels it is copied again from the same surface; a new size makes another.
        thumbnail->setFrame({ 30, 10, 80, 45 });
        frames.render(*window, 0);
        EXPECT_EQ(frames.images().size(), 2u);
        thumbnail->setFrame({ 30, 10, 60, 34 });
        frames.render(*window, 0);
        EXPECT_EQ(frames.images().size(), 3u);
        EXPECT_GT(frames.images().bytes(), held);
        kit::Application::shared().driveMemoryWarning();
        frames.render(*window, 0);
        EXPECT_EQ(frames.images().size(), 2u) << "the picture itself and the copy drawn since the warning";
        EXPECT_LT(frames.images().bytes(), held);
        kit::Application::shared().reset();
    }

    TEST(ImageSurfaceCacheTest, TheBudgetBoundsTheScaledCopiesToo)
    {
        kit::Image picture = gradient(64, 64);
        std::size_t budget = 64 * 64 * 4 + 3 * 128 * 128 * 4;
        render::ImageSurfaceCache cache(budget);
        for (double side = 20; side <= 64; side += 4)
            ASSERT_NE(cache.scaledSurfaceFor(picture, { side * 2, side * 2, 0, 0 }, 2), nullptr);
        EXPECT_LE(cache.bytes(), budget);
        EXPECT_GE(cache.size(), 2u);
    }

} // namespace
} // namespace veltrane
