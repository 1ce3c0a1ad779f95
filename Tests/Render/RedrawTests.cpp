/*
 * Checks that changing a drawn property leads to a new frame, and that redrawing only the damaged
 * part leaves the same picture as drawing everything. The table pairs a builder for a view in its
 * first state with one change to it, and two parameterised tests run over its entries. One
 * compares the picture before and after the change; the other compares the partial redraw with a
 * fresh renderer that draws the whole window. The remaining tests pin down the exact damaged
 * areas, the damage flash and the status bar. The run loop and the application are shared, so the
 * fixture resets the application around each test.
 */
#include "RenderTestSupport.h"

#include "Kit/ActivityIndicatorView.h"
#include "Kit/Application.h"
#include "Kit/BarButtonItem.h"
#include "Kit/Button.h"
#include "Kit/ImageView.h"
#include "Kit/Label.h"
#include "Kit/NavigationBar.h"
#include "Kit/NavigationItem.h"
#include "Kit/PageControl.h"
#include "Kit/ProgressHUD.h"
#include "Kit/SearchBar.h"
#include "Kit/SegmentedControl.h"
#include "Kit/Switch.h"
#include "Kit/TableView.h"
#include "Kit/TableViewCell.h"
#include "Kit/TextField.h"
#include "Kit/WebView.h"
#include "Kit/Window.h"
#include "Render/FrameRenderer.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace veltrane {
namespace {

    using namespace kit;
    using render::FrameRenderer;
    using render::Snapshot;

    // Fills an opaque bitmap with one colour. The scale is 1, so its size in pixels is also its
    // size in points.
    Image solidImage(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
    {
        Bitmap bitmap;
        bitmap.width = width;
        bitmap.height = height;
        for (int i = 0; i < width * height; ++i)
            bitmap.rgba.insert(bitmap.rgba.end(), { red, green, blue, 255 });
        return Image::fromBitmap(std::move(bitmap), 1);
    }

    // The least a table needs to show rows: two rows whatever the section, and a new cell for each
    // request instead of a reused one, so no state can pass from one table to the next.
    class TwoRows final : public TableViewDataSource {
    public:
        int numberOfRowsInSection(TableView&, int) override { return 2; }
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath path) override
        {
            auto cell = make<TableViewCell>(TableViewCellStyle::Default, "row");
            cell->textLabel()->setText(path.row == 0 ? "第一行" : "第二行");
            return cell;
        }
    };

    // One drawn property of one kind: the view in a first state, and the change of that property.
    struct Flip {
        // Becomes part of the test's name, so it has to be unique in the table and made of
        // letters, digits and underscores only, as GoogleTest demands.
        const char* name;
        // Called anew in each test, so a change made in one never shows up in the first state of
        // another.
        std::function<std::shared_ptr<View>()> build;
        // Runs after the first frame has been drawn. It has to make a visible difference, because
        // the picture is compared as well as the request for a frame.
        std::function<void(View&)> change;
    };

    // Adapts a change written for one view class to the common signature. The cast is unchecked,
    // so T must be the class that the entry's builder really makes; a mismatch would compile and
    // then be undefined behaviour.
    template <class T> std::function<void(View&)> on(std::function<void(T&)> change)
    {
        return [change](View& view) { change(static_cast<T&>(view)); };
    }

    std::shared_ptr<View> plainView()
    {
        // Smaller than the 200 × 100 scene and away from its edges, so a move, a fade or a change
        // of size also uncovers the background around it.
        auto view = make<View>(Rect { 20, 20, 60, 40 });
        view->setBackgroundColor(Color::redColor());
        return view;
    }

    std::shared_ptr<Label> label()
    {
        auto text = make<Label>(Rect { 10, 10, 180, 60 });
        text->setText("通知 message");
        text->setNumberOfLines(2);
        return text;
    }

    std::shared_ptr<TextField> field()
    {
        auto text = make<TextField>(Rect { 10, 30, 180, 31 });
        text->setText("apn.example");
        return text;
    }

    std::shared_ptr<NavigationBar> bar(std::shared_ptr<BarButtonItem> right)
    {
        // The button may be null, for entries that only change the bar itself. Entries that reach
        // for the right button must pass one in, since they dereference it without a check.
        auto navigation = make<NavigationBar>(Rect { 0, 0, 200, 44 });
        auto item = std::make_shared<NavigationItem>();
        item->setTitle("详情");
        item->setRightBarButtonItem(std::move(right));
        navigation->setItems(item, nullptr);
        return navigation;
    }

    std::shared_ptr<ProgressHUD> overlay(ProgressHUDMode mode = ProgressHUDMode::Text)
    {
        auto hud = make<ProgressHUD>(Rect { 0, 0, 200, 100 });
        hud->setMode(mode);
        hud->setLabelText("加载中");
        // A fade still running would keep asking for frames, and the check that the first frame
        // left no work behind would fail. The overlay therefore has to be fully shown before that
        // frame.
        Animation::performWithoutAnimation([&] { hud->show(false); });
        return hud;
    }

    // Every setter that changes what is drawn, with a value that shows.
    const Flip flips[] = {
        { "ViewBackgroundColor", plainView, [](View& v) { v.setBackgroundColor(Color::blueColor()); } },
        { "ViewAlpha", plainView, [](View& v) { v.setAlpha(0.4); } },
        { "ViewHidden", plainView, [](View& v) { v.setHidden(true); } },
        { "ViewFrame", plainView,
            [](View& v) {
                // A move by 10 points damages two places: the new one, and the strip from 20 to 30
                // that the view leaves and where the background has to come back.
                v.setFrame({ 30, 20, 60, 40 });
            } },
        { "ViewTransform", plainView, [](View& v) { v.setTransform(AffineTransform::scale(0.5, 0.5)); } },
        { "ViewCornerRadiusInPlace", plainView, [](View& v) { v.mutableLayer().cornerRadius = 12; } },
        { "ViewBorder", plainView,
            [](View& v) {
                // Here the style is copied, edited and set as a whole, while the corner radius
                // entry writes to it in place. Both ways of changing a layer have to be noticed.
                LayerStyle style = v.layer();
                style.borderWidth = 3;
                v.setLayer(style);
            } },
        { "ViewClipsToBounds",
            [] {
                auto view = plainView();
                // The child reaches 40 points beyond the parent's right and bottom edges. Without
                // that overhang, turning on clipping would change no pixel.
                auto sticking = make<View>(Rect { 40, 20, 60, 60 });
                sticking->setBackgroundColor(Color::greenColor());
                view->addSubview(sticking);
                return view;
            },
            [](View& v) { v.setClipsToBounds(true); } },
        { "ViewBoundsOrigin",
            [] {
                auto view = plainView();
                auto child = make<View>(Rect { 0, 0, 20, 20 });
                child->setBackgroundColor(Color::greenColor());
                view->addSubview(child);
                return view;
            },
            [](View& v) {
                // A negative origin pushes the content the other way: the child at (0, 0) moves to
                // (10, 10) inside the parent, while the parent's own size stays the same.
                v.setBounds({ { -10, -10 }, v.bounds().size });
            } },
        { "ViewSubviewOrder",
            [] {
                auto view = plainView();
                // The two squares cover the same area, so only the order decides which one is
                // seen. Blue is on top at first, and bringing the front of the list forward turns
                // the square green.
                for (auto colour : { Color::greenColor(), Color::blueColor() }) {
                    auto child = make<View>(Rect { 0, 0, 30, 30 });
                    child->setBackgroundColor(colour);
                    view->addSubview(child);
                }
                return view;
            },
            [](View& v) { v.bringSubviewToFront(v.subviews().front().get()); } },
        { "ImageViewContentMode",
            [] {
                // The view is twice as wide as it is high and the image is square, so the mode
                // matters: aspect fit draws it at 40 × 40 and leaves 20 points bare on each side.
                auto image = make<ImageView>(Rect { 10, 10, 80, 40 });
                image->setImage(testsupport::redBlueImage(20, 20));
                return image;
            },
            [](View& v) { v.setContentMode(ContentMode::ScaleAspectFit); } },
        { "ImageViewImage",
            [] {
                auto image = make<ImageView>(Rect { 10, 10, 40, 40 });
                image->setImage(testsupport::redBlueImage(20, 20));
                return image;
            },
            on<ImageView>([](ImageView& v) { v.setImage(solidImage(20, 20, 0, 200, 0)); }) },
        { "ImageViewHighlighted",
            [] {
                auto image = make<ImageView>(Rect { 10, 10, 40, 40 });
                image->setImage(testsupport::redBlueImage(20, 20));
                // The second image is in place before the first frame, so the change consists of
                // the highlighted flag alone.
                image->setHighlightedImage(solidImage(20, 20, 0, 200, 0));
                return image;
            },
            on<ImageView>([](ImageView& v) { v.setHighlighted(true); }) },
        { "LabelText", label, on<Label>([](Label& v) { v.setText("另一条 other"); }) },
        { "LabelTextColor", label, on<Label>([](Label& v) { v.setTextColor(Color::redColor()); }) },
        { "LabelFont", label, on<Label>([](Label& v) { v.setFont(Font::boldSystemFont(20)); }) },
        { "LabelAlignment", label, on<Label>([](Label& v) { v.setTextAlignment(TextAlignment::Right); }) },
        { "LabelShadow", label, on<Label>([](Label& v) { v.setShadowColor(Color::redColor()); }) },
        { "LabelHighlighted", label, on<Label>([](Label& v) {
             // The colour is set first, so the label already has a different one to show when it
             // becomes highlighted.
             v.setHighlightedTextColor(Color::greenColor());
             v.setHighlighted(true);
         }) },
        { "LabelHighlightedTextColorWhileHighlighted",
            [] {
                auto text = label();
                // The opposite order to the entry above: the label is highlighted already and only
                // the colour arrives later, so the colour setter has to ask for the redraw by
                // itself.
                text->setHighlighted(true);
                return text;
            },
            on<Label>([](Label& v) { v.setHighlightedTextColor(Color::redColor()); }) },
        { "ButtonTitle",
            [] {
                auto button = make<Button>(ButtonType::RoundedRect, Rect { 10, 10, 120, 37 });
                button->setTitle("提交");
                return button;
            },
            on<Button>([](Button& v) { v.setTitle("取消"); }) },
        { "ButtonEnabled",
            [] {
                auto button = make<Button>(ButtonType::RoundedRect, Rect { 10, 10, 120, 37 });
                button->setTitle("提交");
                return button;
            },
            on<Button>([](Button& v) { v.setEnabled(false); }) },
        { "SwitchOn",
            [] {
                return make<Switch>(Rect { 10, 10, 79, 27 });
            },
            on<Switch>([](Switch& v) { v.setOn(true); }) },
        { "SwitchOnTint",
            [] {
                auto control = make<Switch>(Rect { 10, 10, 79, 27 });
                // Switched on before the first frame, because the tint belongs to the on state and
                // the change should touch nothing else.
                control->setOn(true);
                return control;
            },
            on<Switch>([](Switch& v) { v.setOnTintColor(Color::greenColor()); }) },
        { "SegmentSelection",
            [] {
                auto segments = make<SegmentedControl>(std::vector<std::string> { "全部", "更新" });
                // The control is made from its titles alone, so the frame has to be given
                // separately.
                segments->setFrame({ 10, 10, 180, 30 });
                return segments;
            },
            on<SegmentedControl>([](SegmentedControl& v) { v.setSelectedSegmentIndex(1); }) },
        { "SegmentTint",
            [] {
                auto segments = make<SegmentedControl>(std::vector<std::string> { "全部", "更新" });
                segments->setFrame({ 10, 10, 180, 30 });
                // The selection is made before the first frame, so the tint is the only thing that
                // differs afterwards.
                segments->setSelectedSegmentIndex(0);
                return segments;
            },
            on<SegmentedControl>([](SegmentedControl& v) { v.setTintColor(Color::redColor()); }) },
        { "SegmentStyle",
            [] {
                auto segments = make<SegmentedControl>(std::vector<std::string> { "全部", "更新" });
                segments->setFrame({ 10, 10, 180, 30 });
                return segments;
            },
            on<SegmentedControl>([](SegmentedControl& v) { v.setStyle(SegmentedControlStyle::Bar); }) },
        { "SegmentEnabled",
            [] {
                auto segments = make<SegmentedControl>(std::vector<std::string> { "全部", "更新" });
                segments->setFrame({ 10, 10, 180, 30 });
                return segments;
            },
            on<SegmentedControl>([](SegmentedControl& v) { v.setEnabledForSegment(false, 1); }) },
        { "PageDotColours",
            [] {
                auto dots = make<PageControl>(Rect { 10, 10, 100, 30 });
                dots->setNumberOfPages(3);
                return dots;
            },
            on<PageControl>([](PageControl& v) {
                // Both setters together count as one change: the picture is compared only after
                // the second.
                v.setPageIndicatorColor(Color::redColor());
                v.setCurrentPageIndicatorColor(Color::blueColor());
            }) },
        { "PageCurrent",
            [] {
                auto dots = make<PageControl>(Rect { 10, 10, 100, 30 });
                dots->setNumberOfPages(3);
                // Red dots stand out from the white background, so the move of the current page
                // from one dot to another can be seen.
                dots->setPageIndicatorColor(Color::redColor());
                return dots;
            },
            on<PageControl>([](PageControl& v) { v.setCurrentPage(2); }) },
        { "SpinnerColour",
            [] {
                auto spinner = make<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
                spinner->setFrame({ 10, 10, 20, 20 });
                // The spinner is never started, since a turning one keeps asking for frames and
                // would spoil the check after the first frame. A stopped one must therefore stay
                // visible for its colour to show.
                spinner->setHidesWhenStopped(false);
                return spinner;
            },
            on<ActivityIndicatorView>([](ActivityIndicatorView& v) { v.setColor(Color::redColor()); }) },
        { "TextFieldTextColor", field, on<TextField>([](TextField& v) { v.setTextColor(Color::redColor()); }) },
        { "TextFieldAlignment", field, on<TextField>([](TextField& v) { v.setTextAlignment(TextAlignment::Right); }) },
        { "TextFieldBorderStyle", field,
            on<TextField>([](TextField& v) { v.setBorderStyle(TextBorderStyle::RoundedRect); }) },
        { "TextFieldSecureEntry", field, on<TextField>([](TextField& v) { v.setSecureTextEntry(true); }) },
        { "TextFieldBackground", field,
            on<TextField>([](TextField& v) { v.setBackground(solidImage(10, 10, 0, 200, 0)); }) },
        { "TextFieldText", field, on<TextField>([](TextField& v) { v.setText("other.example"); }) },
        { "TableSeparatorStyle",
            [] {
                // Static, so the rows outlive the builder and the table can go on asking for cells
                // whether or not it shares ownership of its source.
                static auto rows = std::make_shared<TwoRows>();
                auto table = make<TableView>(Rect { 0, 0, 200, 100 });
                table->setDataSource(rows);
                return table;
            },
            on<TableView>([](TableView& v) { v.setSeparatorStyle(TableViewSeparatorStyle::None); }) },
        { "TableSeparatorColor",
            [] {
                static auto rows = std::make_shared<TwoRows>();
                auto table = make<TableView>(Rect { 0, 0, 200, 100 });
                table->setDataSource(rows);
                return table;
            },
            on<TableView>([](TableView& v) { v.setSeparatorColor(Color::redColor()); }) },
        { "CellSelectionStyleWhileSelected",
            [] {
                auto cell = make<TableViewCell>(TableViewCellStyle::Default, "");
                // There is no table here to lay the cell out, so it gets its frame by hand.
                cell->setFrame({ 0, 10, 200, 44 });
                cell->textLabel()->setText("第一行");
                // The selection style only shows on a selected cell, so the cell is selected
                // before the first frame and the style is changed under it.
                cell->setSelected(true);
                return cell;
            },
            on<TableViewCell>([](TableViewCell& v) { v.setSelectionStyle(TableViewCellSelectionStyle::Gray); }) },
        { "CellAccessory",
            [] {
                auto cell = make<TableViewCell>(TableViewCellStyle::Default, "");
                cell->setFrame({ 0, 10, 200, 44 });
                return cell;
            },
            on<TableViewCell>([](TableViewCell& v) { v.setAccessoryType(TableViewCellAccessory::Checkmark); }) },
        { "BarItemRetitled", [] { return bar(BarButtonItem::withTitle("删除", BarButtonItemStyle::Bordered)); },
            on<NavigationBar>([](NavigationBar& v) { v.topItem()->rightBarButtonItem()->setTitle("完成"); }) },
        { "BarItemDisabled", [] { return bar(BarButtonItem::withTitle("删除", BarButtonItemStyle::Bordered)); },
            on<NavigationBar>([](NavigationBar& v) { v.topItem()->rightBarButtonItem()->setEnabled(false); }) },
        { "BarItemStyle", [] { return bar(BarButtonItem::withTitle("删除", BarButtonItemStyle::Plain)); },
            on<NavigationBar>(
                [](NavigationBar& v) { v.topItem()->rightBarButtonItem()->setStyle(BarButtonItemStyle::Bordered); }) },
        { "BarStyle", [] { return bar(nullptr); },
            on<NavigationBar>([](NavigationBar& v) { v.setBarStyle(BarStyle::Black); }) },
        { "BarTint", [] { return bar(nullptr); },
            on<NavigationBar>([](NavigationBar& v) { v.setTintColor(Color::redColor()); }) },
        { "SearchBarTint",
            [] {
                return make<SearchBar>(Rect { 0, 0, 200, 44 });
            },
            on<SearchBar>([](SearchBar& v) { v.setTintColor(Color::redColor()); }) },
        { "SearchBarPlaceholder",
            [] {
                return make<SearchBar>(Rect { 0, 0, 200, 44 });
            },
            on<SearchBar>([](SearchBar& v) { v.setPlaceholder("搜索"); }) },
        { "OverlayLabel", [] { return overlay(); },
            on<ProgressHUD>([](ProgressHUD& v) { v.setLabelText("请稍候，正在加载"); }) },
        { "OverlayDetails", [] { return overlay(); },
            on<ProgressHUD>([](ProgressHUD& v) { v.setDetailsLabelText("第二行"); }) },
        { "OverlayOpacity", [] { return overlay(); }, on<ProgressHUD>([](ProgressHUD& v) { v.setOpacity(0.3); }) },
        { "OverlayDims", [] { return overlay(); }, on<ProgressHUD>([](ProgressHUD& v) { v.setDimBackground(true); }) },
        { "OverlayOffset", [] { return overlay(); }, on<ProgressHUD>([](ProgressHUD& v) { v.setYOffset(20); }) },
        { "OverlayMode", [] { return overlay(); },
            on<ProgressHUD>([](ProgressHUD& v) { v.setMode(ProgressHUDMode::Indeterminate); }) },
        { "OverlayProgress", [] { return overlay(ProgressHUDMode::Determinate); },
            on<ProgressHUD>([](ProgressHUD& v) { v.setProgress(0.6); }) },
    };

    // GoogleTest prints the parameter of a failed test through this operator; without it the
    // report would show the raw bytes of the struct. It has to stay in the namespace of Flip to be
    // found.
    std::ostream& operator<<(std::ostream& out, const Flip& flip)
    {
        return out << flip.name;
    }

    // Serves both kinds of test. Those written with TEST_F run once and have no parameter, so they
    // must not call GetParam.
    class RedrawTest : public testsupport::RenderTest, public ::testing::WithParamInterface<Flip> {
    protected:
        void SetUp() override
        {
            // The base goes first here and last in TearDown, so the application is reset while
            // whatever the base sets up is in place.
            RenderTest::SetUp();
            Application::shared().reset();
            // The status bar would draw its clock over the top of these small scenes, so it stays
            // hidden unless a test shows it.
            Application::shared().setStatusBarHidden(true);
        }
        void TearDown() override
        {
            Application::shared().reset();
            RenderTest::TearDown();
        }
    };

    // After the first frame, changing the property must ask for a frame and change the picture.
    TEST_P(RedrawTest, AChangedPropertyIsRedrawn)
    {
        auto root = make<View>(Rect { 0, 0, 200, 100 });
        root->setBackgroundColor(Color::whiteColor());
        auto subject = GetParam().build();
        root->addSubview(subject);
        // Advancing by 0 gives work already queued on the run loop a chance to run without letting
        // time pass, so it does not surface later as an unexpected frame.
        RunLoop::main().advance(0);
        FrameRenderer frames({ 200, 100 }, 2);
        frames.renderIfNeeded(*root, RunLoop::main().now());
        // The renderer goes on drawing to its own surface, so the first picture has to be kept as
        // a copy; the encoded bytes serve for that.
        std::string before = Snapshot::encodePng(frames.surface());
        // If a frame were still due, the next call would draw one whether or not the setter asked
        // for it, and the test would prove nothing.
        ASSERT_FALSE(frames.needsFrame(*root)) << "the first frame left work behind";

        GetParam().change(*subject);
        // The run loop is not advanced after the change, so the request has to be visible as soon
        // as the setter returns.
        EXPECT_TRUE(frames.renderIfNeeded(*root, RunLoop::main().now())) << "no redraw was asked for";
        // Compared inside EXPECT_TRUE because EXPECT_NE would print both encoded pictures when it
        // fails.
        EXPECT_TRUE(Snapshot::encodePng(frames.surface()) != before) << "the picture did not change";
    }

    // The first pixel where two pictures of the same size differ, or nothing.
    std::optional<std::pair<int, int>> firstDifference(cairo_surface_t* one, cairo_surface_t* other)
    {
        // The size is read from the first surface only, so the second must be at least as large.
        // Rows are the outer loop, so the pixel found is the topmost one, and the leftmost in its
        // row.
        int width = cairo_image_surface_get_width(one), height = cairo_image_surface_get_height(one);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (!(Snapshot::pixelAt(one, x, y) == Snapshot::pixelAt(other, x, y)))
                    return std::pair { x, y };
        return std::nullopt;
    }

    // In a window, only the damage is drawn again: the picture must be the one a whole frame draws.
    TEST_P(RedrawTest, DrawingTheDamageAloneGivesTheWholePicture)
    {
        auto window = make<Window>(Rect { 0, 0, 200, 100 });
        window->setBackgroundColor(Color::whiteColor());
        // The label sits in the bottom right corner, below the subject in drawing order. Subjects
        // that fill the scene, such as the table and the overlay, cover it, so a partial redraw
        // must bring back what lies beneath them too.
        auto neighbour = make<Label>(Rect { 150, 70, 50, 30 });
        neighbour->setText("旁边");
        window->addSubview(neighbour);
        auto subject = GetParam().build();
        window->addSubview(subject);
        RunLoop::main().advance(0);
        FrameRenderer frames({ 200, 100 }, 2);
        frames.renderIfNeeded(*window, RunLoop::main().now());

        GetParam().change(*subject);
        // Work that the change has put on the run loop runs now, so both renderers see the tree in
        // the same state.
        RunLoop::main().advance(0);
        ASSERT_TRUE(frames.renderIfNeeded(*window, RunLoop::main().now()));
        // A second renderer has no earlier frame to build on. Its picture is the reference, and
        // stale pixels left outside the damage by the first one show up as a difference.
        FrameRenderer whole({ 200, 100 }, 2);
        whole.render(*window, RunLoop::main().now());
        auto differs = firstDifference(frames.surface(), whole.surface());
        // The streamed message is evaluated only when the check fails, which is just when there is
        // a value to dereference.
        EXPECT_FALSE(differs) << "pixel " << differs->first << ", " << differs->second;
    }

    TEST_F(RedrawTest, ALabelChangedAloneIsAllThatIsDrawnAndCopied)
    {
        auto window = make<Window>(Rect { 0, 0, 200, 100 });
        auto changing = label();
        auto spinner = make<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
        // Below and apart from the label, which ends at y = 70. Even with their margins the two
        // areas do not touch, so they can be reported as two rectangles.
        spinner->setFrame({ 176, 78, 20, 20 });
        spinner->startAnimating();
        window->addSubview(changing);
        window->addSubview(spinner);
        RunLoop::main().advance(0);
        FrameRenderer frames({ 200, 100 }, 2);
        frames.renderIfNeeded(*window, RunLoop::main().now());
        // Nothing has been drawn before, so the first frame covers the whole surface: 200 × 100
        // points at scale 2.
        EXPECT_EQ(frames.pixelsDrawnLastFrame(), std::vector<render::PixelRect>({ { 0, 0, 400, 200 } }));

        changing->setText("另一条");
        // Time has to move for the spinner to turn; the label changes through its setter alone.
        RunLoop::main().advance(0.1);
        ASSERT_TRUE(frames.renderIfNeeded(*window, RunLoop::main().now()));
        // The label and the spinner, which turns by itself, with a margin for anti-aliased edges.
        EXPECT_EQ(frames.pixelsDrawnLastFrame(),
            std::vector<render::PixelRect>({ { 16, 16, 368, 128 }, { 348, 152, 48, 48 } }));
        // This time only the clock moves on, so the label must drop out of the list and leave the
        // spinner alone.
        RunLoop::main().advance(0.1);
        ASSERT_TRUE(frames.renderIfNeeded(*window, RunLoop::main().now()));
        EXPECT_EQ(frames.pixelsDrawnLastFrame(), std::vector<render::PixelRect>({ { 348, 152, 48, 48 } }));
        FrameRenderer whole({ 200, 100 }, 2);
        // Drawn for the same moment as the partial frame, since the spinner's position depends on
        // the time.
        whole.render(*window, RunLoop::main().now());
        EXPECT_FALSE(firstDifference(frames.surface(), whole.surface()));
    }

    TEST_F(RedrawTest, FlashedDamageIsDrawnAgainUntintedOnTheNextFrame)
    {
        auto window = make<Window>(Rect { 0, 0, 200, 100 });
        window->setBackgroundColor(Color::whiteColor());
        auto changing = label();
        window->addSubview(changing);
        RunLoop::main().advance(0);
        FrameRenderer frames({ 200, 100 }, 2);
        frames.setFlashesDamage(true);
        frames.renderIfNeeded(*window, 0);
        // The first frame is itself damage and gets the tint, so a second one is needed to start
        // from a clean picture.
        frames.renderIfNeeded(*window, 0);
        changing->setText("另一条");
        ASSERT_TRUE(frames.renderIfNeeded(*window, 0));
        // The point (12, 12) lies in the corner of the label's frame, clear of the text, so a
        // colour other than white there can only be the tint. The point (190, 90) is outside the
        // label and must stay untinted.
        EXPECT_FALSE(testsupport::isNear(Snapshot::pixelAtPoint(frames.surface(), 12, 12), 255, 255, 255));
        EXPECT_TRUE(testsupport::isNear(Snapshot::pixelAtPoint(frames.surface(), 190, 90), 255, 255, 255));
        // A tinted frame must leave work behind, or the tint would stay on the screen. The frame
        // that removes it must not flash in turn, or the drawing would never come to rest, as the
        // last check makes sure.
        ASSERT_TRUE(frames.needsFrame(*window));
        frames.renderIfNeeded(*window, 0);
        EXPECT_TRUE(testsupport::isNear(Snapshot::pixelAtPoint(frames.surface(), 12, 12), 255, 255, 255));
        EXPECT_FALSE(frames.needsFrame(*window));
    }

    TEST_F(RedrawTest, ShowingOrHidingTheStatusBarIsRedrawn)
    {
        auto root = make<View>(Rect { 0, 0, 200, 100 });
        root->setBackgroundColor(Color::whiteColor());
        FrameRenderer frames({ 200, 100 }, 2);
        frames.setTimeText([] { return std::string("09:41"); });
        frames.renderIfNeeded(*root, RunLoop::main().now());
        EXPECT_FALSE(frames.needsFrame(*root));
        // The change is made on the application and no view in the tree is touched, so the
        // renderer has to take notice of the status bar itself.
        Application::shared().setStatusBarHidden(false);
        EXPECT_TRUE(frames.renderIfNeeded(*root, RunLoop::main().now()));
        // The root is white, so another colour near the top left corner shows that the bar has
        // been drawn over it.
        EXPECT_FALSE(testsupport::isNear(Snapshot::pixelAtPoint(frames.surface(), 2, 2), 255, 255, 255));
        EXPECT_FALSE(frames.needsFrame(*root));
    }

    // Both parameterised tests run for each entry of the table. The names come from the entries
    // instead of an index, so a failure reads Kit/RedrawTest.AChangedPropertyIsRedrawn/LabelText
    // and can be run alone with a filter.
    INSTANTIATE_TEST_SUITE_P(Kit, RedrawTest, ::testing::ValuesIn(flips),
        [](const ::testing::TestParamInfo<Flip>& info) { return std::string(info.param.name); });

} // namespace
} // namespace veltrane
