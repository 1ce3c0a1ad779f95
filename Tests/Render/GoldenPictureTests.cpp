/*
 * Compares rendered Kit views with stored golden pictures, pixel by pixel within a tolerance. Each
 * entry of kitCases builds one small view tree, and a single parameterised test renders it and
 * looks up the picture under the entry's name. A second fixture does the same for a whole screen,
 * first with a navigation stack and then with an alert over it. The last fixture turns to the
 * comparison helper itself, with swatches that should pass or fail, and looks at the messages and
 * files it produces. Changing a case's name, size or content therefore calls for a new picture as
 * well.
 */
#include "RenderTestSupport.h"
#include "Support/Golden/GoldenPicture.h"

#include "Kit/ActivityIndicatorView.h"
#include "Kit/AlertView.h"
#include "Kit/BarButtonItem.h"
#include "Kit/Button.h"
#include "Kit/ImageView.h"
#include "Kit/Label.h"
#include "Kit/NavigationBar.h"
#include "Kit/NavigationController.h"
#include "Kit/NavigationItem.h"
#include "Kit/PageControl.h"
#include "Kit/ProgressHUD.h"
#include "Kit/ScrollView.h"
#include "Kit/SearchBar.h"
#include "Kit/SegmentedControl.h"
#include "Kit/Switch.h"
#include "Kit/TableView.h"
#include "Kit/TextField.h"
#include "Kit/WebView.h"

#include <filesystem>
#include <functional>

namespace veltrane {
namespace {

    using testsupport::GoldenPicture;
    using namespace kit;

    // A white card the case's view sits on, so that what it draws shows against a known ground.
    std::shared_ptr<View> card(double width, double height, std::shared_ptr<View> content)
    {
        auto root = make<View>(Rect { 0, 0, width, height });
        root->setBackgroundColor(Color::whiteColor());
        root->addSubview(std::move(content));
        return root;
    }

    // A directory-like list: lettered sections with a header each, an index when asked.
    class LetteredRows final : public TableViewDataSource {
    public:
        LetteredRows(int sections, bool index, bool footers = false)
            : _sections(sections)
            , _index(index)
            , _footers(footers)
        {
        }
        int numberOfSectionsInTableView(TableView&) override { return _sections; }
        // Three rows in the first section are enough to show every style and accessory used below;
        // later sections have two. With three sections the table has 3 + 2 + 2 = 7 rows.
        // titleForFooterInSection() repeats these numbers and must be changed with them.
        int numberOfRowsInSection(TableView&, int section) override { return section == 0 ? 3 : 2; }
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath path) override
        {
            static const TableViewCellStyle styles[]
                = { TableViewCellStyle::Default, TableViewCellStyle::Subtitle, TableViewCellStyle::Value1 };
            // Row 0 is Default, row 1 Subtitle and row 2 Value1. A new cell is made on each call
            // and none is reused, so no state carries over from one row to another.
            auto cell = make<TableViewCell>(styles[path.row % 3], "");
            cell->textLabel()->setText(path.row == 0 ? "张三" : path.row == 1 ? "李四" : "王五");
            cell->detailTextLabel()->setText(path.row == 1 ? "13800000000" : "总部");
            // Only section 0 has a row 2, so the checkmark appears once in a table and the other
            // rows show the disclosure indicator.
            cell->setAccessoryType(
                path.row == 2 ? TableViewCellAccessory::Checkmark : TableViewCellAccessory::DisclosureIndicator);
            return cell;
        }
        std::optional<std::string> titleForHeaderInSection(TableView&, int section) override
        {
            // Section 0 gives "A", section 1 "B". This yields letters only up to 26 sections.
            return std::string(1, char('A' + section));
        }
        std::optional<std::string> titleForFooterInSection(TableView&, int section) override
        {
            // Returning nullopt, not an empty text, is how a section says that it has no footer.
            return _footers ? std::optional<std::string>("共 " + std::to_string(section == 0 ? 3 : 2) + " 人")
                            : std::nullopt;
        }
        std::vector<std::string> sectionIndexTitlesForTableView(TableView&) override
        {
            std::vector<std::string> letters;
            // The flag is part of the loop condition: without an index the loop never starts and
            // the list stays empty. With one, all 26 letters are listed even though the table has
            // far fewer sections.
            for (int i = 0; _index && i < 26; ++i)
                letters.push_back(std::string(1, char('A' + i)));
            return letters;
        }

    private:
        int _sections;
        bool _index, _footers;
    };

    // Builds a 320 × 300 table inside a holder of the same size and returns the holder, so a
    // caller that needs the table itself has to take it from the subviews, as the TableEditing
    // case does.
    std::shared_ptr<View> table(TableViewStyle style, std::shared_ptr<TableViewDataSource> rows)
    {
        auto list = make<TableView>(Rect { 0, 0, 320, 300 }, style);
        list->setDataSource(rows);
        // The table holds its data source weakly: the card keeps it alive.
        struct Holder : View {
            std::shared_ptr<TableViewDataSource> rows;
        };
        auto holder = make<Holder>();
        holder->setFrame({ 0, 0, 320, 300 });
        // The parameter is empty after this move, so setDataSource() has to be called before it.
        // From here on the holder owns the rows and they live as long as the view tree does.
        holder->rows = std::move(rows);
        holder->addSubview(list);
        // Loaded last, when the data source is set and has its owner.
        list->reloadData();
        return holder;
    }

    // The name serves as both the test's name and the picture's file name, so it must be unique
    // and made only of letters, digits and underscores. The view is built by a function so that it
    // is created inside the running test, after the fixture's set-up, and not while the table of
    // cases is initialised.
    struct GoldenCase {
        const char* name;
        std::function<std::shared_ptr<View>()> build;
    };

    // GoogleTest prints a parameter with this operator when a test fails. It is found through the
    // argument's type, so it must stay in the same namespace as GoldenCase.
    std::ostream& operator<<(std::ostream& out, const GoldenCase& golden)
    {
        return out << golden.name;
    }

    // Joins the golden fixture with GoogleTest's parameter interface; GetParam() then gives the
    // current case.
    class KitGoldenTest : public testsupport::GoldenTest, public ::testing::WithParamInterface<GoldenCase> { };

    TEST_P(KitGoldenTest, DrawsAsItsGoldenPicture)
    {
        auto view = GetParam().build();
        // Advances by zero, so a view that moves, such as the spinner, is pictured at its starting
        // time and not at some later phase.
        advance(0);
        EXPECT_TRUE(GoldenPicture::matches(*view, std::string("Kit/") + GetParam().name));
    }

    // One case per class and painter, in a state that shows what it draws.
    const GoldenCase kitCases[] = {
        { "Label",
            [] {
                auto label = make<Label>(Rect { 10, 5, 140, 40 });
                // Too long for one line of 140 points, so the picture also covers wrapping into
                // the two lines allowed below.
                label->setText("通知 Notifications with a long tail");
                label->setNumberOfLines(2);
                label->setFont(Font::boldSystemFont(14));
                label->setTextColor(Color::rgb255(40, 60, 120));
                label->setShadowColor(Color::white(0.8, 1));
                return card(160, 50, label);
            } },
        { "ButtonRoundedRect",
            [] {
                auto button = make<Button>(ButtonType::RoundedRect, Rect { 10, 8, 120, 37 });
                button->setTitle("提交");
                return card(140, 53, button);
            } },
        { "ButtonDetailDisclosure",
            [] {
                return card(40, 40, make<Button>(ButtonType::DetailDisclosure, Rect { 5, 5, 29, 31 }));
            } },
        { "SwitchOnAndOff",
            [] {
                auto on = make<Switch>(Rect { 10, 10, 79, 27 });
                on->setOn(true);
                auto root = card(190, 47, on);
                // The second switch is left as it was made, to show the off state. It starts at x
                // = 100, clear of the first one, which ends at 10 + 79 = 89.
                root->addSubview(make<Switch>(Rect { 100, 10, 79, 27 }));
                return root;
            } },
        { "SegmentedControl",
            [] {
                auto segments = make<SegmentedControl>(std::vector<std::string> { "全部", "已安装", "更新" });
                segments->setFrame(Rect { 10, 8, 220, 30 });
                // The middle segment is selected so that the picture shows a selection with a
                // neighbour on both sides.
                segments->setSelectedSegmentIndex(1);
                return card(240, 46, segments);
            } },
        { "PageControl",
            [] {
                auto dots = make<PageControl>(Rect { 0, 0, 120, 36 });
                dots->setNumberOfPages(4);
                dots->setCurrentPage(2);
                auto root = card(120, 36, dots);
                // No dot colours are set here, so the picture shows the default ones, against a
                // dark ground instead of the card's white.
                root->setBackgroundColor(Color::rgb255(60, 60, 60));
                return root;
            } },
        { "TextFieldRoundedRect",
            [] {
                auto field = make<TextField>(Rect { 10, 8, 200, 31 });
                field->setBorderStyle(TextBorderStyle::RoundedRect);
                field->setPlaceholder("请输入激活码");
                return card(220, 47, field);
            } },
        { "TextFieldSecureBezel",
            [] {
                auto field = make<TextField>(Rect { 10, 8, 200, 31 });
                field->setBorderStyle(TextBorderStyle::Bezel);
                // Together with the text below, this pins down what a secure field draws in place
                // of its characters.
                field->setSecureTextEntry(true);
                field->setText("secret");
                return card(220, 47, field);
            } },
        { "ImageViewScaledToFit",
            [] {
                auto image = make<ImageView>(Rect { 5, 5, 60, 30 });
                image->setImage(testsupport::redBlueImage(20, 20));
                // A square image in a 60 × 30 view is scaled to 30 × 30, which leaves 15 points on
                // each side. The grey background makes those margins visible; on white, a wrong
                // fit would be harder to notice.
                image->setContentMode(ContentMode::ScaleAspectFit);
                image->setBackgroundColor(Color::rgb255(220, 220, 220));
                return card(70, 40, image);
            } },
        { "ActivityIndicatorGray",
            [] {
                auto spinner = make<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
                spinner->setFrame(Rect { 10, 10, 20, 20 });
                spinner->startAnimating();
                return card(40, 40, spinner);
            } },
        { "NavigationBar",
            [] {
                auto bar = make<NavigationBar>(Rect { 0, 0, 320, 44 });
                auto back = std::make_shared<NavigationItem>();
                back->setTitle("应用");
                auto top = std::make_shared<NavigationItem>();
                top->setTitle("详情");
                top->setRightBarButtonItem(BarButtonItem::withTitle("删除", BarButtonItemStyle::Bordered));
                // The bar gets the item on top and the one beneath it, so one picture covers a
                // title, the way back and a button on the right.
                bar->setItems(top, back);
                return card(320, 44, bar);
            } },
        { "ProgressHUDIndeterminate",
            [] {
                // The empty view only satisfies card(); what matters is the 320 × 200 root that
                // the HUD is added to.
                auto root = card(320, 200, make<View>());
                auto hud = ProgressHUD::showHUDAddedTo(*root, false);
                hud->setLabelText("正在加载");
                hud->setDetailsLabelText("请稍候");
                // Only the root is returned. The local HUD pointer ends with the lambda, so the
                // root has to keep the HUD alive until it is drawn.
                return root;
            } },
        { "ProgressHUDDeterminateDimmed",
            [] {
                auto root = card(320, 200, make<View>());
                auto hud = ProgressHUD::showHUDAddedTo(*root, false);
                hud->setMode(ProgressHUDMode::Determinate);
                // A value strictly between 0 and 1 shows both the filled and the unfilled part of
                // the indicator.
                hud->setProgress(0.3);
                hud->setDimBackground(true);
                hud->setLabelText("下载中");
                return root;
            } },
        { "TablePlainWithIndex", [] { return table(TableViewStyle::Plain, std::make_shared<LetteredRows>(3, true)); } },
        { "TableGroupedWithFooters",
            [] { return table(TableViewStyle::Grouped, std::make_shared<LetteredRows>(2, false, true)); } },
        { "TableEditing",
            [] {
                auto holder = table(TableViewStyle::Plain, std::make_shared<LetteredRows>(1, false));
                // table() adds the list as the holder's only subview, so the first one is the
                // TableView. The cast is not checked at run time: if table() ever put another view
                // first, it would go wrong without an error here.
                std::static_pointer_cast<TableView>(holder->subviews().front())->setEditing(true);
                return holder;
            } },
        { "ButtonInfoAndContactAdd",
            [] {
                auto root = card(80, 40, make<Button>(ButtonType::InfoDark, Rect { 5, 9, 22, 22 }));
                // Both buttons are 22 points wide; the first ends at 5 + 22 = 27, so 18 points of
                // white separate them.
                root->addSubview(make<Button>(ButtonType::ContactAdd, Rect { 45, 9, 22, 22 }));
                return root;
            } },
        { "SearchBar",
            [] {
                auto bar = make<SearchBar>(Rect { 0, 0, 320, 44 });
                bar->setPlaceholder("搜索联系人");
                return card(320, 44, bar);
            } },
        { "WebView",
            [] {
                auto web = make<WebView>(Rect { 0, 0, 320, 120 });
                // The page is passed in as text, so the picture does not depend on anything loaded
                // from a network.
                web->loadHTMLString("<h3>公司新闻</h3><p>第一季度工作会议于今日召开，<a href=\"#\">详情</a>。</p>");
                return card(320, 120, web);
            } },
        { "ScrollViewScrolled",
            [] {
                auto scroll = make<ScrollView>(Rect { 0, 0, 160, 100 });
                scroll->setContentSize({ 160, 400 });
                // Stripes of 25 points start every 50 points, so the eight of them span the
                // content height of 400 and alternate in colour: even ones orange, odd ones blue.
                for (int i = 0; i < 8; ++i) {
                    auto stripe = make<View>(Rect { 0, i * 50.0, 160, 25 });
                    stripe->setBackgroundColor(i % 2 ? Color::rgb255(90, 140, 200) : Color::rgb255(240, 180, 60));
                    scroll->addSubview(stripe);
                }
                // Content from y = 60 to 160 is visible. At the top are the last 15 points of
                // stripe 1 (50 to 75), then stripe 2 (100 to 125) at 40 to 65 in the view, and at
                // the bottom the first 10 points of stripe 3. A wrong offset or missing clipping
                // shifts or adds stripes.
                scroll->setContentOffset({ 0, 60 });
                return card(160, 100, scroll);
            } },
    };

    // The lambda replaces GoogleTest's running numbers with the case names, so the Label case runs
    // as Kit/KitGoldenTest.DrawsAsItsGoldenPicture/Label and can be filtered by name.
    INSTANTIATE_TEST_SUITE_P(Kit, KitGoldenTest, ::testing::ValuesIn(kitCases),
        [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

    // A whole screen as the host shows it: status bar, navigation bar, a grouped list, an alert on top.
    class ScreenGoldenTest : public testsupport::GoldenTest { };

    TEST_F(ScreenGoldenTest, ANavigationStackUnderAnAlert)
    {
        struct ListScreen : ViewController {
            // The screen owns the rows because the table refers to them only weakly; a local
            // variable in viewDidLoad() would be gone before the table asked for its cells.
            std::shared_ptr<TableViewDataSource> rows = std::make_shared<LetteredRows>(2, false);
            void viewDidLoad() override
            {
                setTitle("通讯录");
                auto list = make<TableView>(view()->bounds(), TableViewStyle::Grouped);
                // The bounds taken above may not be the final ones. The mask lets the list follow
                // when its view is resized later.
                list->setAutoresizingMask(FlexibleSize);
                list->setDataSource(rows);
                view()->addSubview(list);
            }
        };
        auto screen = std::make_shared<ListScreen>();
        auto window = showScreen(std::make_shared<NavigationController>(screen));
        // Time passes before each picture, here and after the alert is shown, so that neither is
        // taken at the very moment something appears.
        advance(0.5);
        EXPECT_TRUE(GoldenPicture::matchesScreen(*window, "Kit/ScreenNavigationStack"));
        // The empty weak pointer means that the alert has no delegate. It is never dismissed here,
        // only pictured.
        auto alert = make<AlertView>("提示", "确定要删除这个联系人吗？", std::weak_ptr<AlertViewDelegate>(), "取消",
            std::vector<std::string> { "删除" });
        alert->show();
        advance(1);
        // The same window is pictured again, so this also covers how the alert lies over the
        // screen beneath it.
        EXPECT_TRUE(GoldenPicture::matchesScreen(*window, "Kit/ScreenAlert"));
    }

    // The helper itself: the tolerance it allows, what it writes when a picture differs.
    class GoldenHelperTest : public testsupport::GoldenTest {
    protected:
        void SetUp() override
        {
            // An override replaces the base set-up, so it has to be called by hand, and first. The
            // skip below then keeps the test body from running.
            testsupport::GoldenTest::SetUp();
            if (GoldenPicture::isAccepting())
                GTEST_SKIP() << "accepting pictures: the helper's own failures would be written as golden";
        }
        // A flat square of 8 × 8 points, which is 16 × 16 = 256 pixels in the pictures. Being one
        // colour, it differs from the golden picture either everywhere or nowhere.
        std::shared_ptr<View> swatch(Color color)
        {
            auto view = make<View>(Rect { 0, 0, 8, 8 });
            view->setBackgroundColor(color);
            return view;
        }
    };

    TEST_F(GoldenHelperTest, SmallDifferencesPassAndLargeOnesWriteTheActualPictureAndADiff)
    {
        // Tests/Golden/Kit/HelperSwatch.png is an 8 × 8 point square of rgb(200, 100, 50).
        EXPECT_TRUE(GoldenPicture::matches(*swatch(Color::rgb255(200, 100, 50)), "Kit/HelperSwatch"));
        // Off by 3, 3 and 2 in the three channels, which the tolerance must accept. The failing
        // swatch further down is off by 40 in green alone.
        EXPECT_TRUE(GoldenPicture::matches(*swatch(Color::rgb255(203, 97, 52)), "Kit/HelperSwatch"));
        auto failures = GoldenPicture::failureFolder() / "Kit";
        // A diff left by an earlier run would satisfy the check below even if this run wrote none.
        std::filesystem::remove(failures / "HelperSwatch.diff.png");
        auto result = GoldenPicture::matches(*swatch(Color::rgb255(200, 140, 50)), "Kit/HelperSwatch");
        EXPECT_FALSE(result);
        // The colour is wrong in the whole square, so all 256 pixels must be counted.
        EXPECT_NE(std::string(result.message()).find("256 pixels differ"), std::string::npos) << result.message();
        EXPECT_TRUE(std::filesystem::exists(failures / "HelperSwatch.diff.png"));
        EXPECT_TRUE(std::filesystem::exists(failures / "HelperSwatch.actual.png"));
    }

    TEST_F(GoldenHelperTest, AMissingPictureOrAnotherSizeFailsAndUnsafeNamesAreRefused)
    {
        // A missing picture is a failure, not a reason to create one: the actual picture goes to
        // the failure folder and the golden folder must stay untouched.
        EXPECT_FALSE(GoldenPicture::matches(*swatch(Color::redColor()), "Kit/NoSuchPicture"));
        EXPECT_TRUE(std::filesystem::exists(GoldenPicture::failureFolder() / "Kit" / "NoSuchPicture.actual.png"));
        EXPECT_FALSE(std::filesystem::exists(GoldenPicture::goldenFolder() / "Kit" / "NoSuchPicture.png"));
        // One point wider than the golden square: 9 × 8 points are 18 × 16 pixels, the size that
        // the message has to name.
        auto larger = make<View>(Rect { 0, 0, 9, 8 });
        auto sized = GoldenPicture::matches(*larger, "Kit/HelperSwatch");
        EXPECT_NE(std::string(sized.message()).find("18×16"), std::string::npos) << sized.message();
        // A name becomes a path below the golden and failure folders, so one that climbs out of
        // them or is absolute must fail.
        for (const char* name : { "../escape", "/tmp/absolute", "" })
            EXPECT_FALSE(GoldenPicture::matches(*swatch(Color::redColor()), name)) << name;
    }

} // namespace
} // namespace veltrane
