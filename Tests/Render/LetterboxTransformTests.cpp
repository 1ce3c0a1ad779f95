/*
 * Checks the mapping between a device screen and a window of another shape, where the picture is
 * scaled evenly and centred. A table gives the expected picture for each pair of sizes, and the
 * same transform then carries points to the window and back.
 */
#include "Render/LetterboxTransform.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

    using render::LetterboxTransform;

    TEST(LetterboxTransform, ThePictureKeepsItsAspectCentredAndPointsMapBothWays)
    {
        struct Case {
            kit::Size screen;
            kit::Size window;
            kit::Rect picture;
        };
        // The smaller of the two ratios sets the scale. For 320 × 480 in 900 × 900 they are 2.8125
        // and 1.875, so the picture is 600 × 900 and half of the spare 300 goes to the left.
        const std::vector<Case> cases = {
            { { 320, 480 }, { 640, 960 }, { 0, 0, 640, 960 } }, // as opened at scale 2
            { { 320, 480 }, { 320, 480 }, { 0, 0, 320, 480 } }, // scale 1
            { { 320, 480 }, { 900, 900 }, { 150, 0, 600, 900 } }, // square: border left and right
            { { 320, 480 }, { 500, 1200 }, { 0, 225, 500, 750 } }, // tall: border above and below
            { { 320, 568 }, { 1000, 1136 }, { 180, 0, 640, 1136 } },
            { { 768, 1024 }, { 768, 768 }, { 96, 0, 576, 768 } },
            { { 320, 480 }, { 0, 0 }, { 0, 0, 0, 0 } }, // a window not laid out yet: nothing to divide by
        };
        for (const auto& each : cases) {
            LetterboxTransform box(each.screen, each.window);
            EXPECT_EQ(box.pictureRect(), each.picture) << each.window.width << "x" << each.window.height;
            if (each.picture.isEmpty())
                continue;
            // The screen's corners and centre land on the picture's, and back.
            for (kit::Point point : { kit::Point { 0, 0 }, kit::Point { each.screen.width / 2, each.screen.height / 2 },
                     kit::Point { each.screen.width, each.screen.height } }) {
                kit::Point onWindow = box.toWindow(point);
                kit::Point back = box.toScreen(onWindow);
                EXPECT_NEAR(back.x, point.x, 1e-9);
                EXPECT_NEAR(back.y, point.y, 1e-9);
            }
            EXPECT_EQ(box.toWindow({ 0, 0 }), each.picture.origin);
            EXPECT_TRUE(box.isOnPicture(each.picture.center()));
            // The right edge is exclusive: a point at exactly maxX already belongs to the border.
            EXPECT_FALSE(box.isOnPicture({ each.picture.maxX(), each.picture.midY() }));
            if (each.picture.x() > 0) {
                EXPECT_FALSE(box.isOnPicture({ each.picture.x() - 1, each.picture.midY() }));
            }
        }
    }

} // namespace
} // namespace veltrane
