// Golden pictures of the shell's own screens, drawn headless at scale 2 on the virtual clock as the
// hosts show them: About and Settings in their tab, the More menu, the activation screen, and the
// first page of the introduction.
#include "ShellTestFixture.h"

#include "Kit/Label.h"
#include "Kit/ViewQuery.h"
#include "Support/Golden/GoldenPicture.h"
#include "Support/ScreenSizes.h"

using namespace veltrane;
using namespace veltrane::testsupport;

namespace {

class ShellGoldenTest : public ShellTest {
protected:
    void settleAll()
    {
        for (int round = 0; round < 3; ++round) {
            DataLoader::loader().waitUntilIdle();
            RunLoop::main().runPending();
        }
        sim().settle();
        sim().advance(3.5); // any timed overlay has gone
        sim().settle();
    }
    void chooseMoreEntry(double y)
    {
        tapTab(BCTabBarController::moreIndex);
        sim().tap({ 250, y });
        settleAll();
    }
};

TEST_F(ShellGoldenTest, AboutInItsTab)
{
    storeJoinedHandset();
    launch();
    chooseMoreEntry(20 + 335 + 17);
    EXPECT_TRUE(GoldenPicture::matchesScreen(window(), "Shell/About"));
}

// On the other screens About is laid out for them: on the wide one its picture fills the page.
class ShellGoldenSizes : public ShellGoldenTest, public ::testing::WithParamInterface<SupportedScreen> { };

TEST_P(ShellGoldenSizes, About)
{
    const SupportedScreen& screen = GetParam();
    setScreen(screen.size);
    storeJoinedHandset();
    launch();
    double tabWidth = screen.size.width / 5;
    sim().tap({ tabWidth * (BCTabBarController::moreIndex + 0.5), screen.size.height - 49.0 / 2 });
    sim().settle();
    std::shared_ptr<kit::Label> entry;
    for (const auto& label : kit::ViewQuery::findAll<kit::Label>(window()))
        if (label->text() == "关于")
            entry = label;
    ASSERT_TRUE(entry);
    sim().tap(entry->superview()->convertRectToView(entry->frame(), &window()).center());
    settleAll();
    EXPECT_TRUE(GoldenPicture::matchesScreen(window(), "Shell/About-" + screen.name));
}

INSTANTIATE_TEST_SUITE_P(OtherScreens, ShellGoldenSizes, ::testing::ValuesIn(otherScreens()),
    [](const ::testing::TestParamInfo<SupportedScreen>& info) {
        return "Screen" + std::to_string(static_cast<int>(info.param.size.height));
    });

TEST_F(ShellGoldenTest, TheMoreMenuOverSettings)
{
    storeJoinedHandset();
    launch();
    chooseMoreEntry(20 + 369 + 21);
    tapTab(BCTabBarController::moreIndex);
    settleAll();
    ASSERT_TRUE(shell().isMoreViewShown());
    EXPECT_TRUE(GoldenPicture::matchesScreen(window(), "Shell/MoreOverSettings"));
}

TEST_F(ShellGoldenTest, TheActivationScreenOfANewHandset)
{
    SettingsStore::shared().setValue(SettingsKey::WizardDone, PlistValue(true));
    SettingsStore::shared().save();
    launch();
    settleAll();
    EXPECT_TRUE(GoldenPicture::matchesScreen(window(), "Shell/Activation"));
}

TEST_F(ShellGoldenTest, TheFirstPageOfTheIntroduction)
{
    storeJoinedHandset(false);
    launch();
    settleAll();
    EXPECT_TRUE(GoldenPicture::matchesScreen(window(), "Shell/Introduction"));
}

} // namespace
