#include "RenderTestSupport.h"
#include "Support/Golden/GoldenPicture.h"

#include "Kit/ActivityIndicatorView.h"
#include "Kit/BarButtonItem.h"
#include "Kit/Button.h"
#include "Kit/ImageView.h"
#include "Kit/Label.h"
#include "Kit/NavigationBar.h"
#include "Kit/NavigationItem.h"
#include "Kit/PageControl.h"
#include "Kit/SegmentedControl.h"
#include "Kit/Switch.h"
#include "Kit/TextField.h"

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

    struct GoldenCase {
        const char* name;
        std::function<std::shared_ptr<View>()> build;
    };

    std::ostream& operator<<(std::ostream& out, const GoldenCase& golden)
    {
        return out << golden.name;
    }

    class KitGoldenTest : public testsupport::GoldenTest, public ::testing::WithParamInterface<GoldenCase> { };

    TEST_P(KitGoldenTest, DrawsAsItsGoldenPicture)
    {
        auto view = GetParam().build();
        advance(0);
        EXPECT_TRUE(GoldenPicture::matches(*view, std::string("Kit/") + GetParam().name));
    }

    // One case per class and painter, in a state that shows what it draws.
    const GoldenCase kitCases[] = {
        { "Label",
            [] {
                auto label = make<Label>(Rect { 10, 5, 140, 40 });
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
                root->addSubview(make<Switch>(Rect { 100, 10, 79, 27 }));
                return root;
            } },
        { "SegmentedControl",
            [] {
                auto segments = make<SegmentedControl>(std::vector<std::string> { "全部", "已安装", "更新" });
                segments->setFrame(Rect { 10, 8, 220, 30 });
                segments->setSelectedSegmentIndex(1);
                return card(240, 46, segments);
            } },
        { "PageControl",
            [] {
                auto dots = make<PageControl>(Rect { 0, 0, 120, 36 });
                dots->setNumberOfPages(4);
                dots->setCurrentPage(2);
                auto root = card(120, 36, dots);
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
                field->setSecureTextEntry(true);
                field->setText("secret");
                return card(220, 47, field);
            } },
        { "ImageViewAspectFit",
            [] {
                auto image = make<ImageView>(Rect { 5, 5, 60, 30 });
                image->setImage(testsupport::redBlueImage(20, 20));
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
                bar->setItems(top, back);
                return card(320, 44, bar);
            } },
    };

    INSTANTIATE_TEST_SUITE_P(Kit, KitGoldenTest, ::testing::ValuesIn(kitCases),
        [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

    // The helper itself: the tolerance it allows, what it writes when a picture differs.
    class GoldenHelperTest : public testsupport::GoldenTest {
    protected:
        void SetUp() override
        {
            testsupport::GoldenTest::SetUp();
            if (GoldenPicture::isAccepting())
                GTEST_SKIP() << "accepting pictures: the helper's own failures would be written as golden";
        }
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
        EXPECT_TRUE(GoldenPicture::matches(*swatch(Color::rgb255(203, 97, 52)), "Kit/HelperSwatch"));
        auto failures = GoldenPicture::failureFolder() / "Kit";
        std::filesystem::remove(failures / "HelperSwatch.diff.png");
        auto result = GoldenPicture::matches(*swatch(Color::rgb255(200, 140, 50)), "Kit/HelperSwatch");
        EXPECT_FALSE(result);
        EXPECT_NE(std::string(result.message()).find("256 pixels differ"), std::string::npos) << result.message();
        EXPECT_TRUE(std::filesystem::exists(failures / "HelperSwatch.diff.png"));
        EXPECT_TRUE(std::filesystem::exists(failures / "HelperSwatch.actual.png"));
    }

    TEST_F(GoldenHelperTest, AMissingPictureOrAnotherSizeFailsAndUnsafeNamesAreRefused)
    {
        EXPECT_FALSE(GoldenPicture::matches(*swatch(Color::redColor()), "Kit/NoSuchPicture"));
        EXPECT_TRUE(std::filesystem::exists(GoldenPicture::failureFolder() / "Kit" / "NoSuchPicture.actual.png"));
        EXPECT_FALSE(std::filesystem::exists(GoldenPicture::goldenFolder() / "Kit" / "NoSuchPicture.png"));
        auto larger = make<View>(Rect { 0, 0, 9, 8 });
        auto sized = GoldenPicture::matches(*larger, "Kit/HelperSwatch");
        EXPECT_NE(std::string(sized.message()).find("18×16"), std::string::npos) << sized.message();
        for (const char* name : { "../escape", "/tmp/absolute", "" })
            EXPECT_FALSE(GoldenPicture::matches(*swatch(Color::redColor()), name)) << name;
    }

} // namespace
} // namespace veltrane
