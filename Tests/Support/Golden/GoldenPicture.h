#pragma once

// Golden pictures: a view or a whole screen drawn headless at scale 2 on the virtual clock and
// compared with a PNG committed under Tests/Golden/.
//
//   class MyScreenTest : public testsupport::GoldenTest { };
//   TEST_F(MyScreenTest, TheListShowsItsRows)
//   {
//       auto window = showScreen(std::make_shared<NewsViewController>());   // 320 × 480, key, visible
//       advance(0.5);                                                       // timers, fades, layout
//       EXPECT_TRUE(GoldenPicture::matchesScreen(*window, "News/NewsList"));  // Tests/Golden/News/NewsList.png
//       EXPECT_TRUE(GoldenPicture::matches(*someView, "Kit/Label"));       // one view, its own bounds
//   }
//
// Link `veltrane_goldensupport` into the test program. Each channel of each pixel may differ by
// `Options::channelTolerance`. On a mismatch (or a missing picture) the actual picture and a diff
// (differing pixels red over a faded copy) are written under <build>/golden-failures/ and the failure
// message names them. To accept new or changed pictures, run the tests with VELTRANE_ACCEPT_GOLDEN=1:
// the actual pictures are written to Tests/Golden/ and the comparisons pass; review and commit them.
// The screen picture shows the status bar with its clock fixed at "09:41".

#include "Kit/View.h"
#include "Kit/ViewController.h"
#include "Kit/Window.h"
#include "Platform/Clock.h"
#include "Render/Snapshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace veltrane::testsupport {

class GoldenPicture {
public:
    struct Options {
        double scale = 2;
        // How far each 0…255 channel may be from the golden picture's.
        int channelTolerance = 6;
        // How many pixels may be further off than that (anti-aliasing noise on large pictures).
        int allowedPixels = 0;
    };

    // `name` is a path under Tests/Golden/ without ".png" ("Kit/Label", "News/NewsList").
    static ::testing::AssertionResult matches(const kit::View& view, const std::string& name);
    static ::testing::AssertionResult matches(const kit::View& view, const std::string& name, const Options& options);
    static ::testing::AssertionResult matchesScreen(kit::Window& window, const std::string& name);
    static ::testing::AssertionResult matchesScreen(
        kit::Window& window, const std::string& name, const Options& options);
    static ::testing::AssertionResult matchesSurface(cairo_surface_t* actual, const std::string& name);
    static ::testing::AssertionResult matchesSurface(
        cairo_surface_t* actual, const std::string& name, const Options& options);

    // The pictures compared: a view's bounds on a transparent background, or the window as the
    // host shows it (black behind, status bar on top).
    static render::SurfacePointer drawView(const kit::View& view, double scale = 2);
    static render::SurfacePointer drawScreen(kit::Window& window, double scale = 2);

    static std::filesystem::path goldenFolder();
    static std::filesystem::path failureFolder();
    static bool isAccepting();
};

// A fixture for golden tests: Pango measuring, a main loop on a virtual clock, animations reset,
// and a window for screens.
class GoldenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Moves the virtual clock, running timers, posts and layout on the way.
    void advance(double seconds);
    // Makes a key, visible window of `size` with `controller` as its root and lays it out.
    std::shared_ptr<kit::Window> showScreen(
        std::shared_ptr<kit::ViewController> controller, kit::Size size = { 320, 480 });

    std::shared_ptr<VirtualClock> _clock = std::make_shared<VirtualClock>();
    std::shared_ptr<kit::Window> _window;
};

} // namespace veltrane::testsupport
