/*
 * Compares drawn views, screens or surfaces with PNG files kept in the source tree, and fails with
 * pictures to look at when they differ. The drawing overloads end in matchesSurface, which either
 * stores the picture as the new golden one or brings both to the same pixel format, checks the
 * sizes and counts the differing pixels. GoldenTest supplies the surroundings: it puts its own
 * clock on the main run loop and resets the shared animation and application state around each
 * test. Drawing takes its time from that loop, so a picture depends on how far the test advanced
 * it.
 */
#include "Support/Golden/GoldenPicture.h"

#include "BuildPaths.h"
#include "Kit/Animation.h"
#include "Kit/Application.h"
#include "Platform/RunLoop.h"
#include "Render/FrameRenderer.h"
#include "Render/RenderSetup.h"

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>

namespace veltrane::testsupport {

namespace {

    // Both pictures as premultiplied ARGB32, whatever the PNG held.
    render::SurfacePointer asArgb(cairo_surface_t* source)
    {
        int width = cairo_image_surface_get_width(source);
        int height = cairo_image_surface_get_height(source);
        render::SurfacePointer copy(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
        cairo_t* cairo = cairo_create(copy.get());
        // Pixel for pixel, whatever scale the source was drawn at.
        double scaleX = 1, scaleY = 1;
        // Cairo measures a source in units of its device scale. A surface 200 pixels wide at scale
        // 2 counts as 100 units, and scaling by 2 brings it back to 200 pixels.
        cairo_surface_get_device_scale(source, &scaleX, &scaleY);
        cairo_scale(cairo, scaleX, scaleY);
        cairo_set_source_surface(cairo, source, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_NEAREST);
        // SOURCE copies colour and alpha as they are, with no blending.
        cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cairo);
        cairo_destroy(cairo);
        cairo_surface_flush(copy.get());
        return copy;
    }

    std::uint32_t pixel(cairo_surface_t* surface, int x, int y)
    {
        // The stride is in bytes and may exceed the row's width, so the row is found on the byte
        // pointer before the cast. Coordinates are not checked.
        const unsigned char* row = cairo_image_surface_get_data(surface)
            + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const std::uint32_t*>(row)[x];
    }

    // Compares the four 8-bit channels, alpha included, each on its own; the limit is inclusive.
    // With tolerance 2, 0xFF102030 and 0xFF122030 are close, while 0xFF132030 is not.
    bool isClose(std::uint32_t a, std::uint32_t b, int tolerance)
    {
        for (int shift = 0; shift < 32; shift += 8) {
            int difference = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            if (std::abs(difference) > tolerance)
                return false;
        }
        return true;
    }

    // The name is appended to the golden and failure folders, and an absolute path would replace
    // the folder altogether. Only a whole ".." component is refused: "a/../b" fails, "a..b"
    // passes.
    bool isSafeName(const std::string& name)
    {
        std::filesystem::path path(name);
        if (name.empty() || path.is_absolute())
            return false;
        for (const auto& part : path)
            if (part == "..")
                return false;
        return true;
    }

    struct Comparison {
        // The first position stays at -1, -1 when nothing differs.
        int differing = 0;
        int firstX = -1, firstY = -1;
        render::SurfacePointer diff;
    };

    // Differing pixels in opaque red over a faded copy of the actual picture.
    Comparison compare(cairo_surface_t* actual, cairo_surface_t* golden, int tolerance)
    {
        // Both surfaces must be ARGB32 and of the same size, since the golden one is read at the
        // actual one's coordinates.
        int width = cairo_image_surface_get_width(actual);
        int height = cairo_image_surface_get_height(actual);
        Comparison result;
        result.diff.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
        cairo_t* cairo = cairo_create(result.diff.get());
        cairo_set_source_rgb(cairo, 1, 1, 1);
        cairo_paint(cairo);
        cairo_set_source_surface(cairo, actual, 0, 0);
        // A quarter of the picture over white: opaque black turns into a light grey of about 191,
        // so the red marks stand out.
        cairo_paint_with_alpha(cairo, 0.25);
        cairo_destroy(cairo);
        // Cairo must finish its drawing before the pixels are written directly, and is told of the
        // change by the mark_dirty call after the loop.
        cairo_surface_flush(result.diff.get());
        unsigned char* data = cairo_image_surface_get_data(result.diff.get());
        int stride = cairo_image_surface_get_stride(result.diff.get());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (isClose(pixel(actual, x, y), pixel(golden, x, y), tolerance))
                    continue;
                // The scan goes row by row, so the first difference is the leftmost one in the
                // topmost differing row.
                if (result.differing++ == 0) {
                    result.firstX = x;
                    result.firstY = y;
                }
                reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride)[x] = 0xFFFF0000;
            }
        cairo_surface_mark_dirty(result.diff.get());
        return result;
    }

} // namespace

std::filesystem::path GoldenPicture::goldenFolder()
{
    return std::filesystem::path(VELTRANE_SOURCE_DIR) / "Tests" / "Golden";
}

std::filesystem::path GoldenPicture::failureFolder()
{
    return std::filesystem::path(VELTRANE_BINARY_DIR) / "golden-failures";
}

bool GoldenPicture::isAccepting()
{
    const char* flag = std::getenv("VELTRANE_ACCEPT_GOLDEN");
    // Unset, empty and "0" mean off; any other value, even "false", means on.
    return flag && *flag && std::string(flag) != "0";
}

render::SurfacePointer GoldenPicture::drawView(const kit::View& view, double scale)
{
    // Layout changes the view, hence the cast; it runs first so that the picture shows current
    // frames.
    const_cast<kit::View&>(view).layoutIfNeeded();
    return render::Snapshot::render(view, scale, RunLoop::main().now());
}

render::SurfacePointer GoldenPicture::drawScreen(kit::Window& window, double scale)
{
    render::FrameRenderer frames(window.frame().size, scale);
    // A fixed time text keeps the wall clock out of the picture.
    frames.setTimeText([] { return std::string("09:41"); });
    frames.render(window, RunLoop::main().now());
    // The copy outlives the renderer, which is destroyed on return.
    return asArgb(frames.surface());
}

::testing::AssertionResult GoldenPicture::matches(const kit::View& view, const std::string& name)
{
    return matches(view, name, Options());
}

::testing::AssertionResult GoldenPicture::matches(
    const kit::View& view, const std::string& name, const Options& options)
{
    auto surface = drawView(view, options.scale);
    return matchesSurface(surface.get(), name, options);
}

::testing::AssertionResult GoldenPicture::matchesScreen(kit::Window& window, const std::string& name)
{
    return matchesScreen(window, name, Options());
}

::testing::AssertionResult GoldenPicture::matchesScreen(
    kit::Window& window, const std::string& name, const Options& options)
{
    auto surface = drawScreen(window, options.scale);
    return matchesSurface(surface.get(), name, options);
}

::testing::AssertionResult GoldenPicture::matchesSurface(cairo_surface_t* actual, const std::string& name)
{
    return matchesSurface(actual, name, Options());
}

::testing::AssertionResult GoldenPicture::matchesSurface(
    cairo_surface_t* actual, const std::string& name, const Options& options)
{
    if (!isSafeName(name))
        return ::testing::AssertionFailure() << "golden picture name \"" << name << "\" must be a relative path";
    auto goldenPath = goldenFolder() / (name + ".png");
    // Accepting overwrites the golden picture and succeeds without comparing anything.
    if (isAccepting()) {
        std::filesystem::create_directories(goldenPath.parent_path());
        if (!render::Snapshot::writePng(actual, goldenPath))
            return ::testing::AssertionFailure() << "could not write " << goldenPath;
        return ::testing::AssertionSuccess() << "accepted " << goldenPath;
    }
    auto failurePath = failureFolder() / name;
    auto actualPath = failurePath.string() + ".actual.png";
    std::filesystem::create_directories(failurePath.parent_path());
    auto writeActual = [&] { render::Snapshot::writePng(actual, actualPath); };

    // A missing golden picture is a failure, so a new test does not pass until its picture has
    // been accepted.
    if (!std::filesystem::exists(goldenPath)) {
        writeActual();
        return ::testing::AssertionFailure() << "no golden picture " << goldenPath << "; the actual one is "
                                             << actualPath << " (accept it with VELTRANE_ACCEPT_GOLDEN=1)";
    }
    render::SurfacePointer loaded(cairo_image_surface_create_from_png(goldenPath.c_str()));
    // Cairo reports a failed load through the status of the returned surface, not with a null
    // pointer.
    if (cairo_surface_status(loaded.get()) != CAIRO_STATUS_SUCCESS)
        return ::testing::AssertionFailure() << "unreadable golden picture " << goldenPath;
    auto golden = asArgb(loaded.get());
    auto current = asArgb(actual);
    int width = cairo_image_surface_get_width(current.get());
    int height = cairo_image_surface_get_height(current.get());
    int goldenWidth = cairo_image_surface_get_width(golden.get());
    int goldenHeight = cairo_image_surface_get_height(golden.get());
    // This has to come before compare, which would otherwise read outside the smaller picture.
    if (width != goldenWidth || height != goldenHeight) {
        writeActual();
        return ::testing::AssertionFailure()
            << name << ": the picture is " << width << "×" << height << " pixels, the golden one " << goldenWidth << "×"
            << goldenHeight << "; the actual one is " << actualPath;
    }
    // Two separate allowances apply: how far a channel may be off before its pixel counts, and how
    // many such pixels are tolerated. With allowedPixels at 5, five differing pixels pass and six
    // fail.
    Comparison comparison = compare(current.get(), golden.get(), options.channelTolerance);
    if (comparison.differing <= options.allowedPixels)
        return ::testing::AssertionSuccess();
    writeActual();
    auto diffPath = failurePath.string() + ".diff.png";
    render::Snapshot::writePng(comparison.diff.get(), diffPath);
    std::ostringstream message;
    message << name << ": " << comparison.differing << " pixels differ from " << goldenPath << " (the first at "
            << comparison.firstX << "," << comparison.firstY << " pixels); actual " << actualPath << ", diff "
            << diffPath << " (accept with VELTRANE_ACCEPT_GOLDEN=1)";
    return ::testing::AssertionFailure() << message.str();
}

void GoldenTest::SetUp()
{
    render::RenderSetup::install();
    RunLoop::main().bindToCurrentThread();
    RunLoop::main().reset();
    // Time now comes from the fixture's clock, so animations stand at the same point in each run.
    RunLoop::main().setClock(_clock);
    kit::Animation::reset();
    kit::Application::shared().reset();
}

void GoldenTest::TearDown()
{
    // The fixture's hold on the window goes before the shared state is reset, and the system clock
    // returns last for whatever test follows.
    _window.reset();
    kit::Animation::reset();
    RunLoop::main().reset();
    RunLoop::main().setClock(std::make_shared<SystemClock>());
}

void GoldenTest::advance(double seconds)
{
    // Layout follows the loop, so changes made by callbacks during the advance are in place before
    // the next picture.
    RunLoop::main().advance(seconds);
    if (_window)
        _window->layoutIfNeeded();
}

std::shared_ptr<kit::Window> GoldenTest::showScreen(std::shared_ptr<kit::ViewController> controller, kit::Size size)
{
    // The fixture keeps the window, so a second call replaces the one from the first.
    _window = std::make_shared<kit::Window>(kit::Rect { { 0, 0 }, size });
    _window->setRootViewController(std::move(controller));
    _window->makeKeyAndVisible();
    // No time passes, but the window is laid out before the caller gets it.
    advance(0);
    return _window;
}

} // namespace veltrane::testsupport
