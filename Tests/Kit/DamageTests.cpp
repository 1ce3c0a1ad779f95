/*
 * Checks which parts of a window are marked for redraw when views change, first through a live
 * window and then on a bare DamageRegion. The fixture builds a scrolled panel with a label, runs
 * pending work and discards the damage so far, so a test sees just what its own change adds.
 * Reading the damage also empties it, so successive reads describe successive changes. Expected
 * rectangles are in window coordinates: the label at (10, 20) in a panel at (20, 100) scrolled by
 * 10 lands at (30, 110).
 */
#include "KitTestSupport.h"

#include "Kit/DamageRegion.h"
#include "Kit/Label.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace veltrane::kit {
namespace {

    // A window at rest: a panel at (20, 100) with its content scrolled by 10 points, and a label in it.
    class DamageTest : public testsupport::KitTest {
    public:
        // Public because the case lambdas below reach members through a DamageTest&, which
        // protected access from a derived test class does not allow.
        void SetUp() override
        {
            KitTest::SetUp();
            panel = make<View>(Rect { 20, 100, 200, 120 });
            panel->setBounds({ { 0, 10 }, panel->bounds().size });
            label = make<Label>(Rect { 10, 20, 80, 20 });
            label->setText("新闻");
            panel->addSubview(label);
            _window->addSubview(panel);
            RunLoop::main().advance(0);
            // Has to come last: a new window is damaged as a whole, which would hide the small
            // rectangles the tests compare.
            _window->takeDamage();
        }
        std::vector<Rect> damage() { return _window->takeDamage().rects(); }
        Window& window() { return *_window; }

        std::shared_ptr<View> panel;
        std::shared_ptr<Label> label;
    };

    TEST_F(DamageTest, AChangedLabelDamagesOnlyItsRectInWindowCoordinates)
    {
        label->setText("通知");
        EXPECT_EQ(damage(), std::vector<Rect>({ { 30, 110, 80, 20 } }));
        // Asked after damage() has emptied the region, so the request to draw outlives the taking.
        EXPECT_TRUE(_window->needsDisplay());
        EXPECT_TRUE(damage().empty()) << "taking the damage empties it";
    }

    TEST_F(DamageTest, AMoveDamagesTheOldAndTheNewFrame)
    {
        label->setFrame({ 110, 80, 80, 20 });
        EXPECT_EQ(damage(), std::vector<Rect>({ { 30, 110, 80, 20 }, { 130, 170, 80, 20 } }));
        // Overlapping positions merge into one rectangle.
        label->setFrame({ 120, 80, 80, 20 });
        // The label now spans x = 140 to 220 and left 130 to 210, hence one rectangle 90 wide.
        EXPECT_EQ(damage(), std::vector<Rect>({ { 130, 170, 90, 20 } }));
    }

    TEST_F(DamageTest, TreeAndLookChangesDamageWhereTheViewDraws)
    {
        struct Case {
            const char* name;
            std::function<void(DamageTest&)> change;
            Rect expected;
        };
        // For "turned", a quarter turn about the label's centre (70, 120) covers (60, 80, 20, 80);
        // joined with the old rect this gives 80 × 80 at (30, 80).
        const Case cases[] = {
            { "hidden", [](DamageTest& t) { t.label->setHidden(true); }, { 30, 110, 80, 20 } },
            { "faded", [](DamageTest& t) { t.label->setAlpha(0.5); }, { 30, 110, 80, 20 } },
            { "removed", [](DamageTest& t) { t.label->removeFromSuperview(); }, { 30, 110, 80, 20 } },
            { "shadowed in place",
                [](DamageTest& t) {
                    t.label->mutableLayer().shadowOpacity = 1;
                    t.label->mutableLayer().shadowOffset = { 0, 3 };
                },
                { 26, 103, 88, 34 } },
            { "scrolled panel",
                [](DamageTest& t) {
                    // Scrolling on by 30 lifts the label to y = 80, above the panel's top at 100,
                    // so the damage runs from 80 to the panel's bottom at 220.
                    t.panel->setBounds({ { 0, 40 }, t.panel->bounds().size });
                },
                { 20, 80, 200, 140 } },
            { "turned", [](DamageTest& t) { t.label->setTransform(AffineTransform::rotation(M_PI / 2)); },
                { 30, 80, 80, 80 } },
            { "child sticking out of a moved panel",
                [](DamageTest& t) {
                    t.label->setFrame({ 150, 20, 80, 20 });
                    t.label->setText("更多");
                    // Drops the damage of placing the label, so the result comes from the panel's
                    // move alone.
                    t.window().takeDamage();
                    t.panel->setFrame({ 20, 300, 200, 120 });
                },
                { 20, 100, 230, 320 } },
        };
        for (const Case& change : cases) {
            // Each case alters the shared tree, so it is rebuilt with empty damage before the next
            // one.
            SetUp();
            change.change(*this);
            Rect bounds = _window->takeDamage().bounds();
            EXPECT_NEAR(bounds.x(), change.expected.x(), 1e-9) << change.name;
            EXPECT_NEAR(bounds.y(), change.expected.y(), 1e-9) << change.name;
            EXPECT_NEAR(bounds.width(), change.expected.width(), 1e-9) << change.name;
            EXPECT_NEAR(bounds.height(), change.expected.height(), 1e-9) << change.name;
        }
    }

    TEST_F(DamageTest, AViewOutsideAWindowDamagesNothingUntilItIsAdded)
    {
        auto loose = make<Label>(Rect { 0, 0, 50, 20 });
        loose->setText("应用");
        EXPECT_TRUE(damage().empty());
        _window->addSubview(loose);
        EXPECT_EQ(damage(), std::vector<Rect>({ { 0, 0, 50, 20 } }));
        EXPECT_TRUE(Window(Rect { 0, 0, 10, 10 }).takeDamage().coversAll()) << "a new window is drawn whole";
    }

    TEST(DamageRegion, TouchingRectanglesMergeAndManyFarApartBecomeTheirBounds)
    {
        DamageRegion region;
        region.add({ 0, 0, 10, 10 });
        region.add({ 100, 0, 10, 10 });
        region.add({ 10, 0, 10, 10 });
        // The merged rectangle goes to the back of the list, and the comparison depends on that
        // order.
        EXPECT_EQ(region.rects(), std::vector<Rect>({ { 100, 0, 10, 10 }, { 0, 0, 20, 10 } }));
        // A rectangle bridging two merges all three.
        region.add({ 15, 0, 90, 5 });
        EXPECT_EQ(region.rects(), std::vector<Rect>({ { 0, 0, 110, 10 } }));
        region.clear();
        std::vector<Rect> added;
        for (int i = 0; i < 20; ++i)
            region.add(added.emplace_back(i * 20.0, i * 20.0, 5, 5));
        EXPECT_LT(region.rects().size(), added.size());
        // Merging may enlarge the damage but must not lose any: each added rectangle has to lie
        // whole inside one that was kept.
        for (const Rect& rect : added)
            EXPECT_TRUE(std::any_of(region.rects().begin(), region.rects().end(),
                [&](const Rect& kept) { return kept.containsRect(rect); }));
        EXPECT_EQ(region.bounds(), Rect(0, 0, 385, 385));
        region.add(Rect {});
        region.addAll();
        EXPECT_TRUE(region.coversAll());
    }

} // namespace
} // namespace veltrane::kit
