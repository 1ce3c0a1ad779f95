// The first-run introduction: when it shows, where its pages come from, and finishing it.
#include "ShellTestFixture.h"

#include "Kit/Image.h"
#include "Shell/SettingController.h"
#include "Shell/WizardView.h"

#include <fstream>

using namespace veltrane;
using namespace veltrane::testsupport;

namespace {

// Drives the introduction by touch and reads the outcome from both the window's subviews and the
// stored settings.
class IntroductionTest : public ShellTest {
protected:
    // Looks at the window's direct subviews in their order, so the last one found is the one added
    // last, which lies on top when several are stacked.
    std::vector<std::shared_ptr<WizardView>> wizards()
    {
        std::vector<std::shared_ptr<WizardView>> found;
        for (const auto& view : window().subviews())
            if (auto wizard = std::dynamic_pointer_cast<WizardView>(view))
                found.push_back(wizard);
        return found;
    }
    // Swipes to the last page and taps it.
    void finishTopWizard()
    {
        auto wizard = wizards().back();
        // Counting from 1 gives one swipe fewer than there are pages: four pages take three drags,
        // each left to settle before the next.
        for (unsigned page = 1; page < wizard->numberOfPages(); ++page) {
            sim().drag({ 300, 240 }, { 20, 240 }, 0.3);
            sim().settle();
        }
        // A failed ASSERT leaves this helper before the tap, but the calling test carries on.
        ASSERT_EQ(wizard->currentPage(), static_cast<int>(wizard->numberOfPages()) - 1);
        sim().tap({ 160, 240 });
    }
    static bool storedAsDone()
    {
        SettingsStore::shared().resetForTesting(); // read back from the file
        auto done = SettingsStore::shared().value(SettingsKey::WizardDone);
        // A missing value or one that is not a boolean counts as not done.
        return done && done->isBoolean() && done->boolean();
    }
};

TEST_F(IntroductionTest, ShowsAtEveryStartUntilFinishedThenFadesAway)
{
    storeJoinedHandset(false);
    launch();
    ASSERT_EQ(wizards().size(), 1u);
    // This shared pointer keeps the view alive, so its alpha can still be read during the fade.
    auto wizard = wizards().front();
    EXPECT_EQ(wizard->imageNames(),
        (std::vector<std::string> { "Wizard1@2x.png", "Wizard2@2x.png", "Wizard3@2x.png", "Wizard4@2x.png" }));
    EXPECT_EQ(wizard->folder().filename(), "WizardImages");
    EXPECT_TRUE(kit::Application::shared().isStatusBarHidden());

    finishTopWizard();
    EXPECT_TRUE(storedAsDone());
    EXPECT_FALSE(kit::Application::shared().isStatusBarHidden());
    // The flag and the status bar change at the tap, while the view stays attached: it is still
    // there after 0.25 s and must be gone after a further 0.3 s.
    sim().advance(0.25);
    EXPECT_GT(wizard->presentationAlpha(), 0.05); // still fading
    ASSERT_EQ(wizards().size(), 1u);
    sim().advance(0.3);
    EXPECT_TRUE(wizards().empty());

    // The next appearance of the shell (a later start) shows none.
    shell().viewWillDisappear(false);
    shell().viewDidDisappear(false);
    shell().viewWillAppear(false);
    shell().viewDidAppear(false);
    EXPECT_TRUE(wizards().empty());
}

TEST_F(IntroductionTest, OnlyTheLastPageFinishesIt)
{
    storeJoinedHandset(false);
    launch();
    sim().tap({ 160, 240 }); // the first page
    sim().settle();
    EXPECT_EQ(wizards().size(), 1u);
    EXPECT_FALSE(storedAsDone());
}

TEST_F(IntroductionTest, TheTallScreenTakesItsOwnFolder)
{
    // Set after the fixture's 320 × 480 but before the launch, so that the introduction is built
    // for the tall screen.
    setScreen({ 320, 568 });
    storeJoinedHandset(false);
    launch();
    ASSERT_EQ(wizards().size(), 1u);
    EXPECT_EQ(wizards().front()->folder().filename(), "WizardImages_IP5");
    EXPECT_EQ(wizards().front()->frame().height(), 568);
}

TEST_F(IntroductionTest, SettingsReplaysItWhateverIsStoredAndEachMustBeFinished)
{
    // With the flag already stored the launch shows nothing, so both introductions below come from
    // the explicit calls.
    storeJoinedHandset(true);
    launch();
    ASSERT_TRUE(wizards().empty());
    SettingController::showIntroduction();
    SettingController::showIntroduction();
    ASSERT_EQ(wizards().size(), 2u);
    // Finishing the top one must leave the other in place; settling lets the fade end before the
    // count.
    finishTopWizard();
    sim().settle();
    EXPECT_EQ(wizards().size(), 1u);
    finishTopWizard();
    sim().settle();
    EXPECT_TRUE(wizards().empty());
    EXPECT_TRUE(storedAsDone());
}

TEST(WizardFolder, NamesSortByPlainComparisonAndAMissingFolderGivesNoPages)
{
    TemporaryHome home;
    auto folder = home.path() / "pages";
    std::filesystem::create_directories(folder);
    for (const char* name : { "b.png", "B.png", "a10.png", "a2.png" })
        std::ofstream(folder / name) << "x";
    // Plain comparison goes by character code: "B" (66) comes before "a" (97), and "a10" before
    // "a2" because "1" is less than "2". Page files therefore need names that sort this way.
    EXPECT_EQ(
        WizardView::sortedFileNames(folder), (std::vector<std::string> { "B.png", "a10.png", "a2.png", "b.png" }));
    EXPECT_TRUE(WizardView::sortedFileNames(home.path() / "missing").empty());
}

} // namespace
