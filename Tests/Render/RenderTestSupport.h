/*
 * Gives drawing and text tests a shared base that installs the render setup, binds the main run
 * loop to the test's thread and runs time on a virtual clock, then puts the system clock back at
 * teardown. Beside it stand a two-colour picture whose pixels are known in advance and a pixel
 * comparison with some tolerance.
 */
#pragma once

#include "Kit/Animation.h"
#include "Kit/Image.h"
#include "Platform/RunLoop.h"
#include "Render/RenderSetup.h"
#include "Render/Snapshot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace veltrane::testsupport {

// Pixel tests draw small trees at scale 2 under a virtual clock, with Pango measuring.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        render::RenderSetup::install();
        RunLoop::main().bindToCurrentThread();
        RunLoop::main().setClock(_clock);
        kit::Animation::reset();
    }
    void TearDown() override
    {
        kit::Animation::reset();
        RunLoop::main().reset();
        RunLoop::main().setClock(std::make_shared<SystemClock>());
    }

    std::shared_ptr<VirtualClock> _clock = std::make_shared<VirtualClock>();
};

// A picture of `width` × `height` pixels: the left half red, the right half blue, opaque.
inline kit::Image redBlueImage(int width, int height, double scale = 1)
{
    kit::Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Integer division gives an odd column to blue: at width 5, x 0 and 1 are red and 2 to
            // 4 blue.
            bool left = x < width / 2;
            bitmap.rgba.insert(
                bitmap.rgba.end(), { std::uint8_t(left ? 255 : 0), 0, std::uint8_t(left ? 0 : 255), 255 });
        }
    return kit::Image::fromBitmap(std::move(bitmap), scale);
}

// The slack is inclusive and applies per channel: by default a red of 252 passes for 255, 251 does
// not.
inline bool isNear(const render::Snapshot::Pixel& pixel, int red, int green, int blue, int alpha = 255, int slack = 3)
{
    return std::abs(pixel.red - red) <= slack && std::abs(pixel.green - green) <= slack
        && std::abs(pixel.blue - blue) <= slack && std::abs(pixel.alpha - alpha) <= slack;
}

} // namespace veltrane::testsupport
