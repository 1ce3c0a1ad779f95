/*
 * Draws small view trees into an off-screen surface and compares single pixels with the colours
 * worked out by hand. Most tests build a white root, add views to it, render at scale 2 and sample
 * either by pixel or by point, so a coordinate in points is half the pixel one. Sample points sit
 * well inside or outside a shape where possible, which keeps anti-aliased edges out of the result.
 * The last test drives a frame renderer instead and checks when it decides that a new frame is
 * due.
 */
#include "RenderTestSupport.h"

#include "Kit/ImageView.h"
#include "Kit/Label.h"
#include "Kit/View.h"
#include "Render/FrameRenderer.h"

namespace veltrane {
namespace {

    using render::Snapshot;
    using testsupport::isNear;
    using testsupport::redBlueImage;

    class PixelTest : public testsupport::RenderTest {
    protected:
        // The white background matters: the expected values of half-transparent views are blends
        // with 255, and an uncovered spot is recognised by being white.
        std::shared_ptr<kit::View> canvas(double width = 40, double height = 40)
        {
            auto root = kit::make<kit::View>(kit::Rect { 0, 0, width, height });
            root->setBackgroundColor(kit::Color::whiteColor());
            return root;
        }
    };

    TEST_F(PixelTest, BackgroundsLandAtScaledPoints)
    {
        auto root = canvas();
        // At scale 2 this view covers pixels 20 to 39 across and 20 to 29 down, so the samples
        // below take its first and last pixel and the first ones beyond the right and bottom
        // edges.
        auto child = kit::make<kit::View>(kit::Rect { 10, 10, 10, 5 });
        child->setBackgroundColor(kit::Color::redColor());
        root->addSubview(child);
        auto surface = Snapshot::render(*root, 2);
        EXPECT_EQ(cairo_image_surface_get_width(surface.get()), 80);
        EXPECT_TRUE(isNear(Snapshot::pixelAt(surface.get(), 20, 20), 255, 0, 0)); // (10,10) points
        EXPECT_TRUE(isNear(Snapshot::pixelAt(surface.get(), 39, 29), 255, 0, 0)); // last pixel inside
        EXPECT_TRUE(isNear(Snapshot::pixelAt(surface.get(), 40, 20), 255, 255, 255)); // x = 20 points: outside
        EXPECT_TRUE(isNear(Snapshot::pixelAt(surface.get(), 20, 30), 255, 255, 255));
    }

    TEST_F(PixelTest, AlphaAndHiddenViews)
    {
        auto root = canvas();
        auto half = kit::make<kit::View>(kit::Rect { 0, 0, 20, 20 });
        half->setBackgroundColor(kit::Color::redColor());
        // View alpha here and colour alpha in the next view must blend alike: red at 0.5 over
        // white keeps red at 255 and lifts green and blue to about 128.
        half->setAlpha(0.5);
        auto translucent = kit::make<kit::View>(kit::Rect { 20, 0, 20, 20 });
        translucent->setBackgroundColor(kit::Color::blueColor().withAlpha(0.5));
        auto hidden = kit::make<kit::View>(kit::Rect { 0, 20, 20, 20 });
        hidden->setBackgroundColor(kit::Color::blackColor());
        // Black would be unmistakable if the hidden view were drawn; its quarter has to stay
        // white.
        hidden->setHidden(true);
        // Alpha above 1 arrives from colour helpers and is clamped.
        auto overfull = kit::make<kit::View>(kit::Rect { 20, 20, 20, 20 });
        overfull->setBackgroundColor(kit::Color::greenColor().withAlpha(2.55));
        for (auto& view : { half, translucent, hidden, overfull })
            root->addSubview(view);
        auto surface = Snapshot::render(*root, 2);
        EXPECT_TRUE(isNear(Snapshot::pixelAtPoint(surface.get(), 5, 5), 255, 128, 128));
        EXPECT_TRUE(isNear(Snapshot::pixelAtPoint(surface.get(), 25, 5), 128, 128, 255));
        EXPECT_TRUE(isNear(Snapshot::pixelAtPoint(surface.get(), 5, 25), 255, 255, 255));
        EXPECT_TRUE(isNear(Snapshot::pixelAtPoint(surface.get(), 25, 25), 0, 255, 0));
    }

    TEST_F(PixelTest, GroupOpacityAppliesToTheWholeSubtree)
    {
        // A half-transparent parent with an opaque child shows the child at half strength, not the
        // parent's colour through it.
        auto root = canvas();
        // If alpha were applied to each view by itself, the child would blend with the blue
        // already drawn and give about (191, 64, 128). Blending the finished group once with the
        // white root gives (255, 128, 128) where the child covers the parent.
        auto parent = kit::make<kit::View>(kit::Rect { 0, 0, 40, 40 });
        parent->setBackgroundColor(kit::Color::blueColor());
        parent->setAlpha(0.5);
        auto child = kit::make<kit::View>(kit::Rect { 0, 0, 20, 20 });
        child->setBackgroundColor(kit::Color::redColor());
        parent->addSubview(child);
        root->addSubview(parent);
        auto surface = Snapshot::render(*root, 2);
        EXPECT_TRUE(isNear(Snapshot::pixelAtPoint(surface.get(), 5, 5), 255, 128, 128));
        EXPECT_TRUE(isNear(Snapshot::pixelAtPoint(surface.get(), 30, 30), 128, 128, 255));
    }

    TEST_F(PixelTest, ClippingCornersAndBorders)
    {
        auto root = canvas(60, 40);
        auto clipped = kit::make<kit::View>(kit::Rect { 0, 0, 20, 20 });
        clipped->setClipsToBounds(true);
        auto unclipped = kit::make<kit::View>(kit::Rect { 30, 0, 20, 20 });
        // Both parents get the same child, which reaches 10 points beyond their right and bottom
        // edges, so the clip flag is the only difference in how the two are set up. In root points
        // the children span 10 to 30 and 40 to 60 across, which is why this canvas is 60 wide.
        for (auto& parent : { clipped, unclipped }) {
            auto overflowing = kit::make<kit::View>(kit::Rect { 10, 10, 20, 20 });
            overflowing->setBackgroundColor(kit::Color::redColor());
            parent->addSubview(overflowing);
            root->addSubview(parent);
        }
        auto rounded = kit::make<kit::View>(kit::Rect { 0, 22, 18, 18 });
        rounded->setBackgroundColor(kit::Color::blackColor());
        // Half of the 18-point side turns the square into a circle centred on (9, 31). The sample
        // at (0.5, 22.5) is about 12 points from that centre, beyond the radius of 9, so the root
        // shows there.
        rounded->mutableLayer().cornerRadius = 9;
        rounded->mutableLayer().borderWidth = 2;
        rounded->mutableLayer().borderColor = kit::Color::greenColor();
        root->addSubview(rounded);
        auto surface = Snapshot::render(*root, 2);
        EXPECT_TRUE(isNear(Snapshot::pixelAtPoint(surface.get(), 15, 15), 255, 0, 0));
        EXPECT_TRUE(isNear(Snapshot::pixelAtPoint(surface.get(), 25, 25), 255, 255, 255)); // cut by the clip
        EXPECT_TRUE(isNear(Snapshot::pixelAtPoint(surface.get(), 55, 25), 255, 0, 0)); // sticks out
        EXPECT_TRUE(isNear(Snapshot::pixelAtPoint(surface.get(), 0.5, 22.5), 255, 255, 255)); // round corner
        EXPECT_TRUE(isNear(Snapshot::pixelAtPoint(surface.get(), 9, 31), 0, 0, 0)); // centre
        // Half a point below the top edge lies within the border of 2 points, so green has to
        // cover the black background here.
        EXPECT_TRUE(isNear(Snapshot::pixelAtPoint(surface.get(), 9, 22.5), 0, 255, 0, 255, 40)); // border at the top
    }

    TEST_F(PixelTest, BoundsOriginScrollsSubviews)
    {
        auto root = canvas();
        root->setClipsToBounds(true);
        auto child = kit::make<kit::View>(kit::Rect { 0, 20, 40, 10 });
        child->setBackgroundColor(kit::Color::redColor());
        root->addSubview(child);
        // Moving the bounds origin to y = 15 shifts the subviews up by 15: the child at 20 to 30
        // appears at 5 to 15. The sample at 7 hits it, and the one at 22 lies where it would be
        // without the shift.
        root->setBounds({ 0, 15, 40, 40 });
        auto surface = Snapshot::render(*root, 2);
        EXPECT_TRUE(isNear(Snapshot::pixelAtPoint(surface.get(), 5, 7), 255, 0, 0));
        EXPECT_TRUE(isNear(Snapshot::pixelAtPoint(surface.get(), 5, 22), 255, 255, 255));
    }

    // One content mode with the points that tell it apart from the others. The points are in the
    // coordinates of the 40 × 40 view, which fills the canvas, so they can be sampled as they
    // stand.
    struct ContentModeCase {
        kit::ContentMode mode;
        kit::Point red; // a point expected red (the image's left half)
        kit::Point blue; // a point expected blue
        kit::Point empty; // a point expected background white (x < 0: none)
    };

    class ContentModeTest : public PixelTest, public ::testing::WithParamInterface<ContentModeCase> { };

    TEST_P(ContentModeTest, ImageLandsWhereTheModeSays)
    {
        // A 20 × 10 point picture (red | blue) in a 40 × 40 view.
        auto root = canvas();
        auto imageView = kit::make<kit::ImageView>(kit::Rect { 0, 0, 40, 40 });
        // The image has 40 × 20 pixels at scale 2. Its size in points has to decide the layout;
        // taken in pixels it would fill the view's width even in the modes that do not scale.
        imageView->setImage(redBlueImage(40, 20, 2));
        imageView->setContentMode(GetParam().mode);
        root->addSubview(imageView);
        auto surface = Snapshot::render(*root, 2);
        auto [red, blue, empty] = std::tuple { GetParam().red, GetParam().blue, GetParam().empty };
        EXPECT_TRUE(isNear(Snapshot::pixelAtPoint(surface.get(), red.x, red.y), 255, 0, 0));
        EXPECT_TRUE(isNear(Snapshot::pixelAtPoint(surface.get(), blue.x, blue.y), 0, 0, 255));
        if (empty.x >= 0) { // scale-to-fill leaves no background
            EXPECT_TRUE(isNear(Snapshot::pixelAtPoint(surface.get(), empty.x, empty.y), 255, 255, 255));
        }
    }

    // Aspect fit scales by 2, the smaller of 40 / 20 and 40 / 10, so the picture is 40 × 20 and
    // spans 10 to 30 down, leaving (20, 5) bare. Centred without scaling it spans 10 to 30 across
    // and 15 to 25 down; at the bottom right it starts at (20, 30).
    INSTANTIATE_TEST_SUITE_P(Modes, ContentModeTest,
        ::testing::Values(ContentModeCase { kit::ContentMode::ScaleToFill, { 5, 35 }, { 35, 5 }, { -1, -1 } },
            ContentModeCase { kit::ContentMode::ScaleAspectFit, { 5, 20 }, { 35, 20 }, { 20, 5 } },
            ContentModeCase { kit::ContentMode::Center, { 15, 20 }, { 25, 20 }, { 5, 20 } },
            ContentModeCase { kit::ContentMode::TopLeft, { 5, 5 }, { 15, 5 }, { 25, 5 } },
            ContentModeCase { kit::ContentMode::BottomRight, { 25, 35 }, { 35, 35 }, { 25, 25 } }));

    TEST_F(PixelTest, StretchableImageKeepsItsCaps)
    {
        // 10 × 10 points: left cap 4 points red, the rest blue; stretched to 40 wide the cap stays 4.
        kit::Bitmap bitmap;
        bitmap.width = 20;
        bitmap.height = 20;
        // Pixels are appended row by row, four bytes each, so the buffer matches the width and
        // height set above. The red columns 0 to 7 are 4 points at scale 2.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                bitmap.rgba.insert(
                    bitmap.rgba.end(), { std::uint8_t(x < 8 ? 255 : 0), 0, std::uint8_t(x < 8 ? 0 : 255), 255 });
        auto image = kit::Image::fromBitmap(std::move(bitmap), 2).stretchable(4, 0);
        auto root = canvas();
        auto imageView = kit::make<kit::ImageView>(kit::Rect { 0, 0, 40, 10 });
        imageView->setImage(image);
        root->addSubview(imageView);
        auto surface = Snapshot::render(*root, 2);
        // Scaling the whole image by 4 would spread the red to 16 points. Red at 3 and blue at 5
        // together show that the cap kept its width and only the rest was stretched.
        EXPECT_TRUE(isNear(Snapshot::pixelAtPoint(surface.get(), 3, 5), 255, 0, 0));
        EXPECT_TRUE(isNear(Snapshot::pixelAtPoint(surface.get(), 5, 5), 0, 0, 255));
        EXPECT_TRUE(isNear(Snapshot::pixelAtPoint(surface.get(), 38, 5), 0, 0, 255));
    }

    // Counts dark pixels of a surface inside and outside a rectangle in points.
    std::pair<int, int> darkPixels(cairo_surface_t* surface, const kit::Rect& inside, double scale = 2)
    {
        // The scale must be the one the surface was rendered with, since it turns pixel positions
        // back into points before they are compared with the rectangle.
        int in = 0, out = 0;
        int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                auto pixel = Snapshot::pixelAt(surface, x, y);
                // Red alone is enough to tell dark text from the white canvas. The alpha test
                // keeps transparent pixels, whose red may be 0 as well, from counting as dark.
                if (pixel.red < 128 && pixel.alpha > 128)
                    (inside.contains({ x / scale, y / scale }) ? in : out)++;
            }
        return { in, out };
    }

    TEST_F(PixelTest, LabelTextStaysInsideItsFrame)
    {
        // The canvas leaves room on all sides of the label, so text that ran over would land on
        // the surface and be counted instead of being lost at its edge.
        auto root = canvas(200, 80);
        auto label = kit::make<kit::Label>(kit::Rect { 10, 10, 120, 40 });
        label->setText("企业新闻 Company news that is far too long for one line");
        label->setNumberOfLines(2);
        root->addSubview(label);
        auto surface = Snapshot::render(*root, 2);
        auto [in, out] = darkPixels(surface.get(), label->frame());
        // Without a lower bound the test would also pass if no text were drawn at all.
        EXPECT_GT(in, 200);
        EXPECT_EQ(out, 0);
    }

    TEST_F(PixelTest, LabelAlignmentMovesTheText)
    {
        auto leftmostDark = [this](kit::TextAlignment alignment) {
            auto root = canvas(200, 30);
            auto label = kit::make<kit::Label>(kit::Rect { 0, 0, 200, 30 });
            label->setText("通知");
            label->setTextAlignment(alignment);
            root->addSubview(label);
            auto surface = Snapshot::render(*root, 2);
            // Columns are the outer loop, so the first dark pixel met is the leftmost one. The
            // limits are the 200 × 30 canvas at scale 2, and the result is given back in points.
            for (int x = 0; x < 400; ++x)
                for (int y = 0; y < 60; ++y)
                    if (Snapshot::pixelAt(surface.get(), x, y).red < 128)
                        return x / 2.0;
            return -1.0;
        };
        double left = leftmostDark(kit::TextAlignment::Left);
        double centre = leftmostDark(kit::TextAlignment::Center);
        double right = leftmostDark(kit::TextAlignment::Right);
        EXPECT_LT(left, 5);
        EXPECT_NEAR(centre, 100 - 17, 4); // two 17-point ideographs
        EXPECT_NEAR(right, 200 - 34, 4);
    }

    TEST_F(PixelTest, OnlyChangedFramesAreDrawn)
    {
        auto root = canvas();
        // The time passed in stays 0 throughout, so a frame can only be due because something was
        // changed, not because time went by.
        render::FrameRenderer frames({ 40, 40 }, 2);
        EXPECT_TRUE(frames.renderIfNeeded(*root, 0));
        frames.setTimeText([] { return std::string("12:00"); });
        EXPECT_TRUE(frames.renderIfNeeded(*root, 0)); // the clock text changed
        EXPECT_FALSE(frames.renderIfNeeded(*root, 0));
        // Adding a view asks for a frame by itself, before it is given a colour. The colour is set
        // only after that frame has been drawn, so it has to ask for another.
        auto child = kit::make<kit::View>(kit::Rect { 0, 30, 10, 10 });
        root->addSubview(child);
        EXPECT_TRUE(frames.renderIfNeeded(*root, 0));
        EXPECT_FALSE(frames.renderIfNeeded(*root, 0));
        child->setBackgroundColor(kit::Color::redColor());
        EXPECT_TRUE(frames.renderIfNeeded(*root, 0));
        EXPECT_TRUE(isNear(Snapshot::pixelAtPoint(frames.surface(), 5, 35), 255, 0, 0));
        EXPECT_FALSE(frames.renderIfNeeded(*root, 0));
    }

} // namespace
} // namespace veltrane
