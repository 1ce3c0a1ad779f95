/*
 * Renders Kit controls and table cells offscreen and checks roughly where they leave marks,
 * without comparing them with stored pictures. Views are put on a white canvas or rendered alone
 * at scale 2, and inkIn() counts the samples in a rectangle that differ from white. The thresholds
 * are low on purpose: they tell drawn from not drawn and say nothing about looks. The last test
 * drives a FrameRenderer instead and checks when it decides that a new frame is needed.
 */
#include "RenderTestSupport.h"

#include "Kit/ActivityIndicatorView.h"
#include "Kit/PageControl.h"
#include "Kit/SegmentedControl.h"
#include "Kit/Switch.h"
#include "Kit/TableViewCell.h"
#include "Kit/TextField.h"
#include "Render/FrameRenderer.h"

namespace veltrane {
namespace {

    using render::Snapshot;
    using testsupport::isNear;

    class ControlDrawingTest : public testsupport::RenderTest {
    protected:
        std::shared_ptr<kit::View> canvas()
        {
            auto root = kit::make<kit::View>(kit::Rect { 0, 0, 320, 200 });
            root->setBackgroundColor(kit::Color::whiteColor());
            return root;
        }
        // Pixels of a surface inside `rect` (points) that are not the white background.
        static int inkIn(cairo_surface_t* surface, const kit::Rect& rect)
        {
            // Steps of half a point match the scale of 2 used by the callers, one sample per
            // pixel: a 20 × 20 point frame gives 40 × 40 = 1600 samples. The tolerance of 8 leaves
            // out near-white pixels. A caller with another scale would have to change the step.
            int ink = 0;
            for (double y = rect.minY(); y < rect.maxY(); y += 0.5)
                for (double x = rect.minX(); x < rect.maxX(); x += 0.5)
                    ink += !isNear(Snapshot::pixelAtPoint(surface, x, y), 255, 255, 255, 255, 8);
            return ink;
        }
    };

    TEST_F(ControlDrawingTest, EveryControlDrawsInsideItsFrame)
    {
        auto root = canvas();
        auto on = kit::make<kit::Switch>(kit::Rect { 10, 10, 79, 27 });
        on->setOn(true);
        auto segments = kit::make<kit::SegmentedControl>(std::vector<std::string> { "公网", "专网" });
        segments->setFrame({ 100, 10, 200, 30 });
        segments->setSelectedSegmentIndex(0);
        auto dots = kit::make<kit::PageControl>(kit::Rect { 10, 60, 100, 20 });
        dots->setNumberOfPages(4);
        dots->setCurrentPage(1);
        // Both dot colours are set because ink is only what differs from white; white dots would
        // count as nothing.
        dots->setPageIndicatorColor(kit::Color::grayColor());
        dots->setCurrentPageIndicatorColor(kit::Color::blackColor());
        auto spinner = kit::make<kit::ActivityIndicatorView>(kit::ActivityIndicatorStyle::Gray);
        spinner->setFrame({ 150, 60, 20, 20 });
        spinner->startAnimating();
        auto field = kit::make<kit::TextField>(kit::Rect { 10, 100, 300, 31 });
        field->setBorderStyle(kit::TextBorderStyle::RoundedRect);
        field->setPlaceholder("请输入激活码");
        for (auto view : std::vector<std::shared_ptr<kit::View>> { on, segments, dots, spinner, field })
            root->addSubview(view);
        auto surface = Snapshot::render(*root, 2);
        // The switch frame alone has 158 × 54 = 8532 samples, so 500 asks only that a clear part
        // of it is painted.
        EXPECT_GT(inkIn(surface.get(), on->frame()), 500);
        EXPECT_GT(inkIn(surface.get(), segments->frame()), 500);
        EXPECT_GT(inkIn(surface.get(), dots->frame()), 20);
        EXPECT_GT(inkIn(surface.get(), spinner->frame()), 20);
        // The inset leaves out the border, which would otherwise pass the check without a
        // placeholder.
        EXPECT_GT(inkIn(surface.get(), field->frame().insetBy(10, 5)), 50); // the placeholder
        // The field ends at y = 131, so the strip from 150 to 190 must stay pure background.
        EXPECT_EQ(inkIn(surface.get(), { 10, 150, 300, 40 }), 0); // nothing outside the controls
    }

    TEST_F(ControlDrawingTest, CellsDrawTheirStandardAccessoryOnlyWhereKitPlacedIt)
    {
        using Accessory = kit::TableViewCellAccessory;
        // The last field is the expected result; the others set up the cell.
        struct Case {
            Accessory type;
            bool customView;
            bool editing;
            bool drawn;
        };
        const Case cases[] = {
            { Accessory::DisclosureIndicator, false, false, true }, { Accessory::Checkmark, false, false, true },
            { Accessory::None, false, false, false },
            { Accessory::DisclosureIndicator, true, false, false }, // the custom view replaces it
            { Accessory::DisclosureIndicator, false, true, false }, // edit mode hides it
        };
        for (const auto& c : cases) {
            auto cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Default, "cell");
            cell->setFrame({ 0, 0, 320, 44 });
            cell->setAccessoryType(c.type);
            // The custom view has no background colour set, so ink at the right edge would come
            // from the standard accessory still being drawn.
            if (c.customView)
                cell->setAccessoryView(kit::make<kit::View>(kit::Rect { 0, 0, 10, 14 }));
            if (c.editing)
                cell->setEditing(true, kit::TableViewCellEditingStyle::None);
            // Layout places the accessory, so it has to run before the cell is rendered.
            cell->layoutIfNeeded();
            auto surface = Snapshot::render(*cell, 2);
            // The accessory's place at the right edge, whatever view sits there.
            int ink = inkIn(surface.get(), { 290, 10, 30, 24 });
            EXPECT_EQ(ink > 20, c.drawn) << static_cast<int>(c.type) << " custom " << c.customView << " editing "
                                         << c.editing << ": " << ink;
            // The editing case is checked here too: its accessory is not drawn, yet the view must
            // still belong to the cell.
            if (c.type != Accessory::None && !c.customView) {
                EXPECT_EQ(cell->standardAccessoryView()->superview(), cell.get());
            }
        }
    }

    TEST_F(ControlDrawingTest, SpinnersKeepTheFramesComing)
    {
        auto root = canvas();
        auto spinner = kit::make<kit::ActivityIndicatorView>(kit::ActivityIndicatorStyle::Gray);
        spinner->setFrame({ 10, 10, 20, 20 });
        root->addSubview(spinner);
        render::FrameRenderer frames({ 320, 200 }, 2);
        // A fixed time text keeps the real time out of the frames, leaving the spinner as the only
        // thing that changes.
        frames.setTimeText([] { return std::string("09:41"); });
        EXPECT_TRUE(frames.renderIfNeeded(*root, 0));
        EXPECT_FALSE(frames.renderIfNeeded(*root, 0)); // stopped: nothing moves
        spinner->startAnimating();
        // Still at time 0, so it is the start of the animation, not passing time, that calls for
        // this frame.
        EXPECT_TRUE(frames.renderIfNeeded(*root, 0));
        EXPECT_TRUE(frames.renderIfNeeded(*root, 0.1)); // spinning: every frame draws
        spinner->stopAnimating();
        // The result is not checked, because this frame may still have to show that the spinner
        // stopped. The one after it must not draw.
        frames.renderIfNeeded(*root, 0.2);
        EXPECT_FALSE(frames.renderIfNeeded(*root, 0.3));
    }

} // namespace
} // namespace veltrane
