/*
 * Checks the view tree: autoresizing, subview order and ownership, move hooks, hit testing,
 * coordinate conversion, layout requests and lookups. The tests on plain trees build views with
 * make and need no window. Those in ViewInWindowTest add views to the fixture's _window, because
 * window hooks, hit testing and deferred layout depend on it. Children are held by shared_ptr in
 * their parent while superview() gives a raw pointer back, so several tests check that the two
 * directions agree after a move, a removal or a destruction.
 */
#include "KitTestSupport.h"

#include "Kit/Button.h"
#include "Kit/View.h"
#include "Kit/ViewQuery.h"

#include <string>
#include <vector>

using namespace veltrane;
using namespace veltrane::kit;

namespace {

// One row of the autoresizing table. The name becomes the suffix of the generated test's name, so
// it must be unique and made of letters, digits or underscores.
struct AutoresizeCase {
    const char* name;
    unsigned mask;
    Rect expected; // child (20, 30, 100, 50) in a 320 × 480 parent grown to 420 × 580
};

class AutoresizeTest : public ::testing::TestWithParam<AutoresizeCase> { };

// The parent grows by 100 in each direction after the child is added, and the child's mask decides
// which of its margins and sizes take up that growth. Fractions such as 26.25 are possible, hence
// the comparison within 1e-9.
TEST_P(AutoresizeTest, GrowingTheSuperviewSpreadsTheChangeOverTheFlexibleParts)
{
    auto parent = make<View>(Rect { 0, 0, 320, 480 });
    auto child = make<View>(Rect { 20, 30, 100, 50 });
    child->setAutoresizingMask(GetParam().mask);
    parent->addSubview(child);
    parent->setFrame({ 0, 0, 420, 580 });
    Rect f = child->frame();
    Rect e = GetParam().expected;
    EXPECT_NEAR(f.x(), e.x(), 1e-9);
    EXPECT_NEAR(f.y(), e.y(), 1e-9);
    EXPECT_NEAR(f.width(), e.width(), 1e-9);
    EXPECT_NEAR(f.height(), e.height(), 1e-9);
}

// The right margin at the start is 320 - 20 - 100 = 200. With all three horizontal parts flexible,
// 100 extra points become 6.25, 31.25 and 62.5, so x is 26.25 and the width 131.25. With only the
// left margin flexible it takes the whole 100, and x goes from 20 to 120.
INSTANTIATE_TEST_SUITE_P(Masks, AutoresizeTest,
    ::testing::Values(AutoresizeCase { "None", AutoresizingNone, { 20, 30, 100, 50 } },
        AutoresizeCase { "Size", FlexibleSize, { 20, 30, 200, 150 } },
        AutoresizeCase { "LeftMargin", FlexibleLeftMargin | FlexibleTopMargin, { 120, 130, 100, 50 } },
        AutoresizeCase { "RightMarginKeepsOrigin", FlexibleRightMargin | FlexibleBottomMargin, { 20, 30, 100, 50 } },
        // Width and both margins share 100 points in proportion to 20 : 100 : 200.
        AutoresizeCase { "AllHorizontal", FlexibleLeftMargin | FlexibleWidth | FlexibleRightMargin,
            { 20 + 100.0 * 20 / 320, 30, 100 + 100.0 * 100 / 320, 50 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ViewTree, AutoresizingStopsWhereTheSuperviewDoesNotResizeItsSubviews)
{
    auto parent = make<View>(Rect { 0, 0, 100, 100 });
    auto child = make<View>(Rect { 0, 0, 50, 50 });
    child->setAutoresizingMask(FlexibleWidth);
    parent->addSubview(child);
    // Switched off before the parent is resized; otherwise the flexible width would take the extra
    // 100 points and become 150.
    parent->setAutoresizesSubviews(false);
    parent->setFrame({ 0, 0, 200, 100 });
    EXPECT_EQ(child->frame().width(), 50);
}

TEST(ViewTree, OrderingCallsMoveTheSubviewWithinItsParent)
{
    auto parent = make<View>();
    auto a = make<View>(), b = make<View>(), c = make<View>();
    parent->addSubview(a);
    parent->addSubview(b);
    parent->insertSubview(c, 0);
    ASSERT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>> { c, a, b }));
    // The last subview is the front one. From c, a, b the order becomes a, b, c here and b, a, c
    // after the next call.
    parent->bringSubviewToFront(c.get());
    EXPECT_EQ(parent->subviews().back(), c);
    parent->sendSubviewToBack(b.get());
    EXPECT_EQ(parent->subviews().front(), b);
    parent->insertSubviewAbove(make<View>(), a.get());
    EXPECT_EQ(parent->subviews().size(), 4u);
    // The local pointer keeps the removed view alive, so its superview can still be read.
    a->removeFromSuperview();
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_EQ(parent->subviews().size(), 3u);
}

TEST(ViewTree, ASubviewMovedToAnotherParentLeavesTheFirst)
{
    auto first = make<View>(), second = make<View>(), child = make<View>();
    first->addSubview(child);
    // Adding to a second parent is enough; the view leaves the first without an explicit removal,
    // so it is not listed under two parents.
    second->addSubview(child);
    EXPECT_TRUE(first->subviews().empty());
    EXPECT_EQ(child->superview(), second.get());
}

TEST(ViewTree, AViewCannotBecomeItsOwnAncestor)
{
    auto parent = make<View>(), child = make<View>();
    parent->addSubview(child);
    // The call is ignored and the tree stays as it was. A loop would leave walks up or down the
    // tree without an end, and parent and child owning each other.
    child->addSubview(parent);
    EXPECT_EQ(parent->superview(), nullptr);
    EXPECT_EQ(child->superview(), parent.get());
}

TEST(ViewTree, ADestroyedParentLeavesItsChildrenWithoutASuperview)
{
    auto child = make<View>();
    {
        auto parent = make<View>();
        parent->addSubview(child);
    }
    // The child outlives its parent here, so the raw superview pointer has to be cleared when the
    // parent goes or it would dangle.
    EXPECT_EQ(child->superview(), nullptr);
}

// Writes each move hook to a log shared by several views, so the order between views can be
// checked as well as the order within one. A null argument means the view is leaving, and gets
// different wording.
class RecordingView : public View {
public:
    explicit RecordingView(std::vector<std::string>& log, std::string name)
        : _log(log)
        , _name(std::move(name))
    {
    }
    void willMoveToSuperview(View* s) override { _log.push_back(_name + (s ? " willMoveToSuperview" : " willLeave")); }
    void didMoveToSuperview() override { _log.push_back(_name + " didMoveToSuperview"); }
    void willMoveToWindow(Window* w) override
    {
        _log.push_back(_name + (w ? " willMoveToWindow" : " willLeaveWindow"));
    }
    void didMoveToWindow() override { _log.push_back(_name + " didMoveToWindow"); }

private:
    std::vector<std::string>& _log;
    std::string _name;
};

class ViewInWindowTest : public testsupport::KitTest { };

TEST_F(ViewInWindowTest, MoveHooksReachTheWholeSubtreeOnceInOrder)
{
    // Declared before the views that refer to it, so it is destroyed after them.
    std::vector<std::string> log;
    auto outer = make<RecordingView>(log, "outer");
    auto inner = make<RecordingView>(log, "inner");
    outer->addSubview(inner);
    // Discards the entries from building the subtree, which leaves only those from joining the
    // window.
    log.clear();
    _window->addSubview(outer);
    // The "will" hooks run through the whole subtree, parent first, before the first "did" hook.
    // The inner view gets window hooks only, because its own superview does not change.
    EXPECT_EQ(log,
        (std::vector<std::string> { "outer willMoveToSuperview", "outer willMoveToWindow", "inner willMoveToWindow",
            "outer didMoveToSuperview", "outer didMoveToWindow", "inner didMoveToWindow" }));
    EXPECT_EQ(inner->window(), _window.get());
    log.clear();
    outer->removeFromSuperview();
    EXPECT_EQ(log,
        (std::vector<std::string> { "outer willLeave", "outer willLeaveWindow", "inner willLeaveWindow",
            "outer didMoveToSuperview", "outer didMoveToWindow", "inner didMoveToWindow" }));
    EXPECT_EQ(inner->window(), nullptr);
}

TEST_F(ViewInWindowTest, HitTestingFindsTheTopmostInteractiveView)
{
    auto below = make<View>(Rect { 0, 0, 200, 200 });
    auto above = make<View>(Rect { 50, 50, 100, 100 });
    auto hidden = make<View>(Rect { 60, 60, 10, 10 });
    auto inert = make<View>(Rect { 100, 100, 20, 20 });
    hidden->setHidden(true);
    inert->setUserInteractionEnabled(false);
    _window->addSubview(below);
    _window->addSubview(above);
    above->addSubview(hidden);
    above->addSubview(inert);
    EXPECT_EQ(_window->hitTest({ 10, 10 }), below);
    EXPECT_EQ(_window->hitTest({ 55, 55 }), above);
    EXPECT_EQ(_window->hitTest({ 65, 65 }), above); // hidden child ignored
    EXPECT_EQ(_window->hitTest({ 105, 105 }), above); // inert child ignored
    // A child sticking out of its parent is not reachable outside the parent.
    auto outside = make<View>(Rect { 90, 90, 50, 50 });
    above->addSubview(outside);
    // In the window this child covers 140 to 190, but its parent ends at 150. The point 180 is
    // inside the child and outside the parent, so the search never gets down to the child and the
    // view behind answers.
    EXPECT_EQ(_window->hitTest({ 180, 180 }), below);
}

TEST_F(ViewInWindowTest, PointsConvertThroughFramesAndBoundsOrigins)
{
    auto a = make<View>(Rect { 10, 20, 200, 200 });
    auto b = make<View>(Rect { 5, 5, 100, 100 });
    _window->addSubview(a);
    a->addSubview(b);
    a->setBounds({ { 0, 50 }, a->frame().size }); // scrolled by 50
    // Each step up adds the frame's origin and subtracts the bounds origin of the parent: y is 5 -
    // 50 + 20 = -25, and x is 5 + 10 = 15.
    EXPECT_EQ(b->convertPointToWindow({ 0, 0 }), (Point { 15, -25 }));
    EXPECT_EQ(b->convertPointFromWindow({ 15, -25 }), (Point { 0, 0 }));
    // The result is in the coordinates of a's own bounds, so its scroll of 50 plays no part: 1 + 5
    // = 6.
    EXPECT_EQ(b->convertPointToView({ 1, 1 }, a.get()), (Point { 6, 6 }));
}

TEST_F(ViewInWindowTest, LayoutRequestsRunOnceOnTheNextTurn)
{
    struct Counting : View {
        int layouts = 0;
        void layoutSubviews() override { ++layouts; }
    };
    auto view = make<Counting>();
    _window->addSubview(view);
    // Lets the layout caused by joining the window run first, so that it is not counted below.
    sim().advance(0);
    int before = view->layouts;
    view->setNeedsLayout();
    view->setNeedsLayout();
    EXPECT_EQ(view->layouts, before);
    sim().advance(0);
    // Two requests in one turn are merged into a single layout pass.
    EXPECT_EQ(view->layouts, before + 1);
}

TEST_F(ViewInWindowTest, QueriesFindViewsByClassTextAndTag)
{
    auto button = make<Button>(ButtonType::Custom, Rect { 0, 0, 50, 20 });
    button->setTitle("OK");
    button->setTag(7);
    auto label = make<Label>(Rect { 0, 30, 50, 20 });
    label->setText("提示信息");
    _window->addSubview(button);
    _window->addSubview(label);
    // The text is shown by a label inside the button, yet the search answers with the button, the
    // view a test would want to tap.
    EXPECT_EQ(ViewQuery::findWithText(*_window, "OK"), button);
    EXPECT_EQ(ViewQuery::findWithText(*_window, "提示信息"), label);
    EXPECT_EQ(ViewQuery::findWithTag(*_window, 7), button);
    EXPECT_EQ(ViewQuery::findAll<Label>(*_window).size(), 2u); // the label and the button's title
    EXPECT_TRUE(ViewQuery::isShown(*label));
    label->setHidden(true);
    EXPECT_FALSE(ViewQuery::isShown(*label));
}

TEST(ViewWithTagTest, FindsItselfOrTheFirstTaggedDescendantDepthFirst)
{
    auto root = make<View>(Rect { 0, 0, 100, 100 });
    auto branch = make<View>(Rect { 0, 0, 50, 50 });
    auto deep = make<Label>(Rect { 0, 0, 10, 10 });
    auto later = make<View>(Rect { 50, 0, 50, 50 });
    deep->setTag(3);
    later->setTag(3);
    branch->setTag(2);
    branch->addSubview(deep);
    root->addSubview(branch);
    root->addSubview(later);
    EXPECT_EQ(root->viewWithTag(0), root); // every view starts with tag 0
    EXPECT_EQ(root->viewWithTag(3), deep); // the first branch is searched to its end first
    EXPECT_EQ(root->viewWithTag<Label>(3), deep);
    // A typed lookup gives null when the tag matches but the class does not: the views tagged 3
    // are a Label and a plain View.
    EXPECT_EQ(root->viewWithTag<Button>(3), nullptr);
    EXPECT_EQ(later->viewWithTag(2), nullptr); // only downwards
    EXPECT_EQ(root->viewWithTag(9), nullptr);
}

} // namespace
