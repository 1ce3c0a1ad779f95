/*
 * Renders small view trees off screen and checks sampled pixels, together with the geometry and
 * state behind them. The tests build a window or a white root view, lay it out or load it, take a
 * snapshot at scale 2 and probe it in point coordinates. Touches are sent straight to the window,
 * and time moves when a test advances the main run loop or lets a headless host do so, so
 * animations are sampled at chosen moments. A snapshot is a still picture: after a change the tree
 * must be rendered again before its pixels are probed.
 */
#include "RenderTestSupport.h"

#include "Kit/Label.h"
#include "Kit/ProgressHUD.h"
#include "Kit/TableSectionIndexView.h"
#include "Kit/TableView.h"
#include "Kit/ViewQuery.h"
#include "Kit/WebView.h"
#include "Kit/Window.h"
#include "Render/HeadlessHost.h"

namespace veltrane {
namespace {

    using namespace kit;
    using render::Snapshot;
    using testsupport::isNear;

    // Feeds a table a fixed number of sections with the same number of rows in each. Header titles
    // and index letters are off by default; a test sets the flags before reloadData() so that the
    // table sees them.
    class Sections final : public TableViewDataSource {
    public:
        explicit Sections(int sections, int rows = 2)
            : _sections(sections)
            , _rows(rows)
        {
        }
        int numberOfSectionsInTableView(TableView&) override { return _sections; }
        int numberOfRowsInSection(TableView&, int) override { return _rows; }
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath path) override
        {
            auto cell = make<TableViewCell>(TableViewCellStyle::Default, "");
            cell->textLabel()->setText("行 " + std::to_string(path.row));
            return cell;
        }
        std::optional<std::string> titleForHeaderInSection(TableView&, int section) override
        {
            // Section 0 becomes "A" and section 2 "C"; nullopt tells the table that the section
            // has no title.
            return titles ? std::optional<std::string>(std::string(1, char('A' + section))) : std::nullopt;
        }
        std::vector<std::string> sectionIndexTitlesForTableView(TableView&) override
        {
            std::vector<std::string> letters;
            // The flag is part of the loop condition, so with the index off the loop never runs
            // and the list comes back empty.
            for (int i = 0; index && i < _sections; ++i)
                letters.push_back(std::string(1, char('A' + i)));
            return letters;
        }
        bool titles = false;
        bool index = false;

    private:
        int _sections, _rows;
    };

    class KitDrawingTest : public testsupport::RenderTest {
    protected:
        // The opaque white ground gives the pixel checks a known colour wherever nothing else is
        // drawn.
        std::shared_ptr<View> canvas(double width, double height)
        {
            auto root = make<View>(Rect { 0, 0, width, height });
            root->setBackgroundColor(Color::whiteColor());
            return root;
        }
        // Pixels in `rect` (points) that differ from `ground`.
        static int inkIn(cairo_surface_t* surface, const Rect& rect, Snapshot::Pixel ground)
        {
            // Half-point steps match the pixels of a scale 2 snapshot, so a 10 × 10 point
            // rectangle yields 400 samples. The rectangle must be in the surface's coordinates,
            // not those of a nested view. Differences within the tolerance of 10 do not count as
            // ink.
            int ink = 0;
            for (double y = rect.minY(); y < rect.maxY(); y += 0.5)
                for (double x = rect.minX(); x < rect.maxX(); x += 0.5)
                    ink += !isNear(
                        Snapshot::pixelAtPoint(surface, x, y), ground.red, ground.green, ground.blue, ground.alpha, 10);
            return ink;
        }
        static bool isDark(const Snapshot::Pixel& pixel)
        {
            return pixel.red < 80 && pixel.green < 80 && pixel.blue < 80 && pixel.alpha == 255;
        }
    };

    TEST_F(KitDrawingTest, TheOverlayIsADarkBoxWithWhiteTextOverAWhiteScreen)
    {
        auto root = canvas(320, 200);
        auto hud = ProgressHUD::showHUDAddedTo(*root, false);
        hud->setMode(ProgressHUDMode::Text);
        hud->setLabelText("加载中");
        root->layoutIfNeeded();
        auto surface = Snapshot::render(*root, 2);
        Rect box = hud->boxFrame();
        // An empty box would make the sample points below meaningless, so the test stops here in
        // that case.
        ASSERT_FALSE(box.isEmpty());
        EXPECT_TRUE(isDark(Snapshot::pixelAtPoint(surface.get(), box.minX() + 6, box.midY())));
        EXPECT_TRUE(isDark(Snapshot::pixelAtPoint(surface.get(), box.maxX() - 6, box.maxY() - 6)));
        // Rounded: the very corner is the white screen.
        EXPECT_TRUE(isNear(Snapshot::pixelAtPoint(surface.get(), box.minX() + 0.5, box.minY() + 0.5), 255, 255, 255));
        // The ground is sampled from the box itself, six points in from its left edge, so the
        // count measures text against the dark box and not against the white screen.
        EXPECT_GT(inkIn(surface.get(), hud->label()->frame(),
                      Snapshot::pixelAtPoint(surface.get(), box.minX() + 6, box.midY())),
            30);
        // Determinate: a white pie where the spinner would be.
        hud->setMode(ProgressHUDMode::Determinate);
        // At one half the right side of the pie is filled and the left is not, hence a white
        // sample right of the centre and a dark one to its left.
        hud->setProgress(0.5);
        root->layoutIfNeeded();
        surface = Snapshot::render(*root, 2);
        Rect pie = hud->indicator()->frame();
        EXPECT_TRUE(
            isNear(Snapshot::pixelAtPoint(surface.get(), pie.midX() + 6, pie.midY() - 1), 255, 255, 255, 255, 20));
        EXPECT_TRUE(isDark(Snapshot::pixelAtPoint(surface.get(), pie.midX() - 6, pie.midY() + 6))); // still to do
    }

    TEST_F(KitDrawingTest, TheSectionIndexDrawsItsTitlesAndATrackWhileTouched)
    {
        auto window = make<Window>(Rect { 0, 0, 320, 400 });
        window->makeKeyAndVisible();
        auto source = std::make_shared<Sections>(8, 5);
        source->index = true;
        auto table = make<TableView>(Rect { 0, 0, 320, 400 });
        table->setDataSource(source);
        window->addSubview(table);
        table->reloadData();
        auto strip = table->sectionIndexView();
        ASSERT_TRUE(strip);
        auto surface = Snapshot::render(*window, 2);
        // The strip's bounds are converted to window coordinates because the snapshot is of the
        // whole window.
        Rect stripRect = strip->convertRectToView(strip->bounds(), window.get());
        Snapshot::Pixel white { 255, 255, 255, 255 };
        int idleInk = inkIn(surface.get(), stripRect, white);
        EXPECT_GT(idleInk, 100);
        // Nothing but the titles: the strip's gaps between them stay white.
        EXPECT_TRUE(
            isNear(Snapshot::pixelAtPoint(surface.get(), stripRect.minX() + 2, stripRect.midY()), 255, 255, 255));

        // Over eight equal shares, 0.3 of the height is 0.3 × 8 = 2.4, which falls in index 2.
        // That is why the offset below is compared with the header of section 2.
        Point finger = strip->convertPointToWindow({ 15, strip->frame().height() * 0.3 });
        window->sendTouch(TouchPhase::Began, finger, RunLoop::main().now());
        surface = Snapshot::render(*window, 2);
        EXPECT_FALSE(isNear(Snapshot::pixelAtPoint(surface.get(), stripRect.midX(), stripRect.midY()), 255, 255, 255));
        // The run loop is not advanced between the touch and this check, so the table has to jump
        // at once, without an animation.
        EXPECT_EQ(table->contentOffset().y, table->rectForHeaderInSection(2).y());
        window->sendTouch(TouchPhase::Ended, finger, RunLoop::main().now());
        EXPECT_FALSE(std::static_pointer_cast<TableSectionIndexView>(strip)->isTracking());
    }

    TEST_F(KitDrawingTest, AGroupedSectionBoxRunsFromTenToWidthLessTenAndHeadersSpanTheTable)
    {
        auto root = canvas(320, 200);
        auto source = std::make_shared<Sections>(1, 2);
        source->titles = true;
        auto table = make<TableView>(Rect { 0, 0, 320, 200 }, TableViewStyle::Grouped);
        table->setDataSource(source);
        root->addSubview(table);
        table->reloadData();
        auto header = table->headerViewForSection(0);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->frame().x(), 0);
        EXPECT_EQ(header->frame().width(), 320);
        auto title = ViewQuery::findFirst<Label>(*header);
        ASSERT_TRUE(title);
        // The title's origin is converted to table coordinates: 20 is ten points inside the box
        // edge at 10.
        EXPECT_EQ(title->convertPointToView({ 0, 0 }, table.get()).x, 20);
        // The width is 320 - 10 - 10 = 300 and the height is two rows of 44. The box starts at the
        // top of the first row, so the header lies outside it.
        EXPECT_EQ(table->rectForGroupInSection(0), (Rect { 10, table->rectForRowAtIndexPath({ 0, 0 }).y(), 300, 88 }));

        double rowY = table->rectForRowAtIndexPath({ 0, 0 }).midY();
        auto surface = Snapshot::render(*root, 2);
        // The three probes straddle the box's left edge at 10: x 5 is in the margin, 12 is inside
        // a cell and 9.5 is the last half point before the edge.
        auto background = Snapshot::pixelAtPoint(surface.get(), 5, rowY);
        auto cell = Snapshot::pixelAtPoint(surface.get(), 12, rowY);
        EXPECT_FALSE(isNear(cell, background.red, background.green, background.blue));
        EXPECT_TRUE(isNear(
            Snapshot::pixelAtPoint(surface.get(), 9.5, rowY), background.red, background.green, background.blue));
        // The outline sits on x = 10; without separators there is no outline.
        auto outline = Snapshot::pixelAtPoint(surface.get(), 10.25, rowY);
        // At scale 2 the sample at 10.25 lies in the first pixel column inside the box, which
        // covers 10 to 10.5. It must differ from the cell colour by more than 8.
        EXPECT_FALSE(isNear(outline, cell.red, cell.green, cell.blue, cell.alpha, 8));
        table->setSeparatorStyle(TableViewSeparatorStyle::None);
        surface = Snapshot::render(*root, 2);
        // The cell colour from the earlier snapshot is the reference: with the outline gone, the
        // edge column has to match it.
        EXPECT_TRUE(isNear(Snapshot::pixelAtPoint(surface.get(), 10.25, rowY), cell.red, cell.green, cell.blue));
    }

    TEST_F(KitDrawingTest, AWidePageIsFittedToTheWebViewOnlyWhenAsked)
    {
        auto root = canvas(320, 100);
        auto web = make<WebView>(Rect { 0, 0, 320, 100 });
        root->addSubview(web);
        // The page is 640 points wide and red, with a blue band from x 600 to 640. That band tells
        // a fitted page from one that is cut off at the view's right edge.
        web->loadHTMLString("<body style=\"margin:0\"><div style=\"width:640px;height:80px;background:#ff0000\">"
                            "<div style=\"margin-left:600px;width:40px;height:80px;background:#0000ff\"></div>"
                            "</div></body>");
        // Advancing by zero lets the loop handle pending work without moving time, before the
        // document is measured.
        RunLoop::main().advance(0);
        EXPECT_EQ(web->documentSize().width, 640);
        EXPECT_EQ(web->scrollView()->contentSize().width, 640); // shown at its size: it scrolls sideways
        auto surface = Snapshot::render(*root, 2);
        EXPECT_TRUE(isNear(Snapshot::pixelAtPoint(surface.get(), 310, 20), 255, 0, 0));

        web->setScalesPageToFit(true);
        // 320 / 640 gives a scale of 0.5, so the 80 point page becomes 40 high. The blue band then
        // lies at x 300 to 320, where the probe at 310 finds it, and y 60 falls below the page.
        EXPECT_EQ(web->pageScale(), 0.5);
        EXPECT_EQ(web->scrollView()->contentSize(), (Size { 320, 40 }));
        surface = Snapshot::render(*root, 2);
        EXPECT_TRUE(isNear(Snapshot::pixelAtPoint(surface.get(), 310, 20), 0, 0, 255)); // the page's x 620
        EXPECT_TRUE(isNear(Snapshot::pixelAtPoint(surface.get(), 150, 20), 255, 0, 0));
        EXPECT_TRUE(isNear(Snapshot::pixelAtPoint(surface.get(), 150, 60), 255, 255, 255)); // below the page
    }

    TEST_F(KitDrawingTest, ATapOnALinkAsksTheDelegateAndADragDoesNot)
    {
        // Records the addresses of link clicks and ignores other kinds of navigation, so that
        // loading the page itself cannot disturb the counts. Refusing the request keeps the same
        // page in place for the taps that follow.
        struct Links : WebViewDelegate {
            std::vector<std::string> asked;
            bool shouldStartLoadWithRequest(WebView&, const std::string& url, WebViewNavigationType type) override
            {
                if (type == WebViewNavigationType::LinkClicked)
                    asked.push_back(url);
                return false;
            }
        };
        auto window = make<Window>(Rect { 0, 0, 320, 480 });
        window->makeKeyAndVisible();
        auto web = make<WebView>(Rect { 0, 0, 320, 480 });
        auto links = std::make_shared<Links>();
        web->setDelegate(links);
        window->addSubview(web);
        web->loadHTMLString("<body style=\"margin:0\"><div style=\"height:100px\">正文</div>"
                            "<a href=\"http://127.0.0.1/detail\" style=\"display:block;height:40px\">详情</a>"
                            "<div style=\"height:2000px\"></div></body>",
            "http://127.0.0.1/");
        RunLoop::main().advance(0);
        auto tap = [&](Point at) {
            window->sendTouch(TouchPhase::Began, at, RunLoop::main().now());
            window->sendTouch(TouchPhase::Ended, at, RunLoop::main().now());
        };
        tap({ 20, 50 }); // text, no link
        EXPECT_TRUE(links->asked.empty());
        // The link block follows 100 points of text and is 40 high, so y 120 is its middle.
        tap({ 20, 120 });
        EXPECT_EQ(links->asked, std::vector<std::string> { "http://127.0.0.1/detail" });
        // Scrolled by 100 points, the link is under y 20.
        web->scrollView()->setContentOffset({ 0, 100 });
        // View y 20 plus the offset of 100 is page y 120, the same spot on the link as before. The
        // list grows to two because earlier entries are kept.
        tap({ 20, 20 });
        EXPECT_EQ(links->asked.size(), 2u);
        // A drag across the link scrolls and follows nothing.
        window->sendTouch(TouchPhase::Began, { 20, 20 }, RunLoop::main().now());
        // The finger travels 100 points before it lifts, which makes the touch a drag even though
        // it began on the link. The count must stay at two.
        window->sendTouch(TouchPhase::Moved, { 20, 120 }, RunLoop::main().now() + 0.1);
        window->sendTouch(TouchPhase::Ended, { 20, 120 }, RunLoop::main().now() + 0.2);
        EXPECT_EQ(links->asked.size(), 2u);
    }

    // A 100 × 60 red view covered by a blue subview inside a one-second linear transition of `kind`.
    class TransitionDrawingTest : public KitDrawingTest {
    protected:
        // Starts the transition and leaves the clock alone; at() moves it. The view is red before
        // the block and covered by blue after it, which gives the two sides distinct colours. The
        // linear curve over one second makes elapsed seconds equal to progress.
        std::shared_ptr<View> transitioned(Transition kind)
        {
            _root = canvas(100, 60);
            auto view = make<View>(Rect { 0, 0, 100, 60 });
            view->setBackgroundColor(Color::redColor());
            _root->addSubview(view);
            AnimationOptions linear;
            linear.duration = 1;
            linear.curve = AnimationCurve::Linear;
            auto cover = make<View>(Rect { 0, 0, 100, 60 });
            cover->setBackgroundColor(Color::blueColor());
            Animation::transition(*view, kind, linear, [&] { view->addSubview(cover); });
            return view;
        }
        // Moves the clock on by `seconds` from where it stands, then samples column `x` at
        // mid-height. The time is a step, not a position: after at(0.25, …), at(0.5, …) looks at
        // 0.75, and a step of 0 probes another column at the same moment.
        Snapshot::Pixel at(double seconds, double x)
        {
            RunLoop::main().advance(seconds);
            auto surface = Snapshot::render(*_root, 2);
            return Snapshot::pixelAtPoint(surface.get(), x, 30);
        }
        std::shared_ptr<View> _root;
    };

    TEST_F(TransitionDrawingTest, AFlipNarrowsTheOldSideAwayThenWidensTheNewOneIn)
    {
        // At 45° the side is about 70.7 wide and centred, from x 14.6 to 85.4, so 5 and 95 show
        // the ground and 50 shows the side. The steps add up to 0.25, 0.75 and 1.05, the last
        // being past the one-second end.
        transitioned(Transition::FlipFromRight);
        // A quarter of the way the old side is cos 45° wide: its edges show the ground.
        EXPECT_TRUE(isNear(at(0.25, 5), 255, 255, 255));
        EXPECT_TRUE(isNear(at(0, 50), 255, 0, 0));
        EXPECT_TRUE(isNear(at(0, 95), 255, 255, 255));
        // Three quarters: the new side, as narrow.
        EXPECT_TRUE(isNear(at(0.5, 50), 0, 0, 255));
        EXPECT_TRUE(isNear(at(0, 5), 255, 255, 255));
        // Done: the new side alone, whole.
        EXPECT_TRUE(isNear(at(0.3, 2), 0, 0, 255));
    }

    TEST_F(TransitionDrawingTest, APushSlidesTheOldOutAsTheNewComesIn)
    {
        transitioned(Transition::PushFromRight);
        // Halfway, the old picture has moved 50 points left and the new one fills x 50 to 100, so
        // 25 and 75 probe the middle of each half.
        EXPECT_TRUE(isNear(at(0.5, 25), 255, 0, 0));
        EXPECT_TRUE(isNear(at(0, 75), 0, 0, 255));
    }

    TEST_F(TransitionDrawingTest, AFadeCrossesTheTwoPictures)
    {
        transitioned(Transition::Fade);
        // Equal parts of red and blue give 128, 0, 128. The alpha of 255 and the zero green show
        // that the white ground does not shine through the mix.
        EXPECT_TRUE(isNear(at(0.5, 50), 128, 0, 128, 255, 8));
        // 0.5 + 0.6 = 1.1 seconds, past the end, so the new picture stands alone.
        EXPECT_TRUE(isNear(at(0.6, 50), 0, 0, 255));
    }

    TEST_F(KitDrawingTest, ARepeatingPulseLetsUntilIdleReturnAndStopsWithItsView)
    {
        auto window = make<Window>(Rect { 0, 0, 320, 480 });
        window->makeKeyAndVisible();
        render::HeadlessHost host { render::HostOptions { { 320, 480 }, 2, true, {} } };
        auto pulsing = make<View>(Rect { 10, 10, 40, 40 });
        pulsing->setBackgroundColor(Color::redColor());
        window->addSubview(pulsing);
        AnimationOptions pulse;
        // Fifty repeats of two seconds take at least 100 virtual seconds, far beyond the one
        // second allowed to waitUntilIdle() below.
        pulse.duration = 2;
        pulse.repeatCount = 50;
        pulse.autoreverses = true;
        // Starting from true makes the final check meaningful: it can become false only if the
        // completion block ran and was told so.
        bool finished = true;
        Animation::animate(
            pulse, [&] { pulsing->setAlpha(0.2); }, [&](bool done) { finished = done; });

        double start = RunLoop::main().now();
        host.waitUntilIdle();
        EXPECT_LT(RunLoop::main().now() - start, 1); // virtual seconds: it did not wait for the pulse
        EXPECT_TRUE(host.isIdle());
        EXPECT_TRUE(host.frames().needsFrame(*window)); // but the pulse is still drawn

        pulsing->removeFromSuperview();
        EXPECT_FALSE(Animation::hasRunningAnimations());
        host.pump(0.1);
        // Removing the view changes the window, so one more frame is drawn first; after that the
        // window must need no further frames.
        host.frames().renderIfNeeded(*window, RunLoop::main().now());
        EXPECT_FALSE(host.frames().needsFrame(*window));
        EXPECT_FALSE(finished); // told it did not finish
        // No value from the middle of the pulse may linger: the alpha shown must agree with the
        // one set on the view.
        EXPECT_EQ(pulsing->presentationAlpha(), pulsing->alpha());
    }

} // namespace
} // namespace veltrane
