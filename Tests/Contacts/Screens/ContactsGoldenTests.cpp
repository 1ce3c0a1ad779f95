// One golden picture per screen of the contacts area, drawn headless at scale 2 on the virtual clock.
// The pictures do not depend on the server: the directory is fed a fixed answer.
#include "ContactsScreenTest.h"

#include "Contacts/Screens/ContactsSubViewController.h"
#include "Contacts/Screens/MessageComposeViewController.h"
#include "Render/RenderSetup.h"
#include "Support/Golden/GoldenPicture.h"
#include "Support/ScreenSizes.h"

namespace veltrane::testsupport {
namespace {

    const char* directoryAnswer = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>L</key><array>
<dict><key>name</key><string>李娜</string><key>phone</key><string>13512345678</string><key>email</key><string>lina@demo.veltrane.cn</string></dict>
<dict><key>name</key><string>刘洋</string><key>phone</key><string>13698765432</string><key>email</key><string>liuyang@demo.veltrane.cn</string></dict>
</array>
<key>W</key><array>
<dict><key>name</key><string>王芳</string><key>phone</key><string>13711112222</string><key>email</key><string>wangfang@demo.veltrane.cn</string></dict>
<dict><key>name</key><string>吴磊</string><key>phone</key><string>13833334444</string><key>email</key><string>wulei@demo.veltrane.cn</string></dict>
<dict><key>name</key><string>魏静</string><key>phone</key><string>13955556666</string><key>email</key><string>weijing@demo.veltrane.cn</string></dict>
</array>
<key>Z</key><array>
<dict><key>name</key><string>张伟</string><key>phone</key><string>13577778888</string><key>email</key><string>zhangwei@demo.veltrane.cn</string></dict>
</array>
</dict></plist>)";

    class ContactsGolden : public ContactsScreenTest {
    protected:
        void SetUp() override
        {
            // After the fixture's set-up, which leaves Kit on its plain measurer: these draw with Pango.
            ContactsScreenTest::SetUp();
            render::RenderSetup::install();
        }
        ::testing::AssertionResult matches(const std::string& name)
        {
            sim().settle();
            _window->layoutIfNeeded();
            return GoldenPicture::matchesScreen(*_window, "Contacts/" + name);
        }
        void showFixedDirectory()
        {
            showContactsTab();
            sim().tap(*_screen->rightButton());
            // The server's own answer comes first; the fixed one replaces it.
            waitFor([&] { return company().list().sectionCount() > 0; });
            company().receiveAnswer(directoryAnswer);
            sim().settle();
        }
    };

    TEST_F(ContactsGolden, PersonalPage)
    {
        showContactsTab();
        personal().addPersonalViewItems(128, 126);
        EXPECT_TRUE(matches("Personal"));
    }

    // The restore's confirmation with its preview: one person on the server, the handset without them.
    TEST_F(ContactsGolden, RestoreConfirmation)
    {
        auto person = addPerson("伟", "张");
        ContactsDetector::detector().checkChangesAndPost();
        ASSERT_TRUE(_book->removePerson(person));
        addPerson("芳", "王");
        showContactsTab();
        sim().tap(*personal().restoreButton());
        waitFor([&] { return shownAlert() != nullptr; });
        EXPECT_EQ(shownAlert()->message(), "将新增1人，更新0人，1人保持不变");
        EXPECT_TRUE(matches("RestoreConfirmation"));
    }

    TEST_F(ContactsGolden, Directory)
    {
        showFixedDirectory();
        EXPECT_TRUE(matches("Directory"));
    }

    // The directory and a search's results fill the page between the bars on every screen.
    TEST_F(ContactsGolden, DirectoryAndSearchResultsAtTheOtherScreenSizes)
    {
        const char* results = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array>
<dict><key>name</key><string>王芳</string><key>phone</key><string>13711112222</string></dict>
<dict><key>name</key><string>王强</string><key>phone</key><string>13722223333</string></dict>
</array></plist>)";
        for (const auto& screen : otherScreens()) {
            ScreenSizeScope size(screen.size);
            useWindowOfScreen();
            showFixedDirectory();
            EXPECT_TRUE(matches("Directory-" + screen.name));
            company().searchBar()->setText("王");
            company().searchBarSearchButtonClicked(*company().searchBar());
            sim().settle();
            auto found = company().viewControllerSearch();
            ASSERT_TRUE(found);
            waitFor([&] { return found->list().sectionCount() > 0; });
            found->receiveAnswer(results);
            sim().settle();
            EXPECT_TRUE(matches("SearchResults-" + screen.name));
        }
    }

    TEST_F(ContactsGolden, Person)
    {
        showFixedDirectory();
        company().didSelectRowAtIndexPath(*company().tableView(), { 2, 0 });
        sim().settle();
        EXPECT_TRUE(matches("Person"));
    }

    TEST_F(ContactsGolden, Composer)
    {
        showFixedDirectory();
        company().didSelectRowAtIndexPath(*company().tableView(), { 3, 0 });
        sim().settle();
        auto composer = kit::make<MessageComposeViewController>();
        composer->setBody("Name:张伟\nPhone:13577778888\nEmail:zhangwei@demo.veltrane.cn");
        _navigation->topViewController()->presentModalViewController(composer, false);
        EXPECT_TRUE(matches("Composer"));
    }

    // The empty book says how to fill it.
    TEST_F(ContactsGolden, EmptyBook)
    {
        showContactsTab();
        EXPECT_TRUE(matches("EmptyBook"));
    }

    // A server that cuts every contacts exchange off: the pages say so and offer to ask again.
    class FailingContactsGolden : public ContactsGolden {
    protected:
        std::vector<std::string> serverArguments() const override
        {
            return { "--fault", "/zefa/resource/addressbook?status=reset", "--fault",
                "/zefa/resource/addressBookList=reset" };
        }
    };

    TEST_F(FailingContactsGolden, CountFailed)
    {
        addPerson("伟", "张");
        showContactsTab();
        sim().advance(3); // the passing message goes; the line stays
        EXPECT_TRUE(matches("CountFailed"));
    }

    TEST_F(FailingContactsGolden, DirectoryFailed)
    {
        showContactsTab();
        sim().tap(*_screen->rightButton());
        waitFor([&] { return !company().loadState()->isLoading(); });
        EXPECT_TRUE(matches("DirectoryFailed"));
    }

} // namespace
} // namespace veltrane::testsupport
