// Golden pictures of the shell's own screens, drawn headless at scale 2 on the virtual clock as the
// hosts show them: About and Settings in their tab, the More menu, the activation screen, and the
// first page of the introduction.
#include "ShellTestFixture.h"

#include "Support/Golden/GoldenPicture.h"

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
