/*
 * Drives the company directory as a user does, by taps, typing and scrolling, with a server behind
 * it whose query log the tests read. A test usually opens the tab, switches to the company page
 * and waits for the list, since loading does not end with the tap; from there it searches, scrolls
 * or opens a person. Table section 0 is a placeholder, so section n of the list is section n + 1
 * of the table. Outgoing calls and messages are read from _opener.
 */
#include "ContactsScreenTest.h"

#include "Contacts/Screens/ContactsSubViewController.h"
#include "Contacts/Screens/MessageComposeViewController.h"
#include "Platform/TextMessaging.h"

#include <filesystem>

namespace veltrane::testsupport {
namespace {

    // The helpers rely on each other: table(), openPerson() and search() expect the company page
    // to be open, which showDirectory() takes care of.
    class CompanyDirectoryTest : public ContactsScreenTest {
    protected:
        void TearDown() override
        {
            // The answer set by a test is shared by the whole process, so it is withdrawn here,
            // before the next test can see it.
            TextMessaging::setCanSendText(std::nullopt);
            ContactsScreenTest::TearDown();
        }

        // The tab on the directory page with the whole directory loaded.
        void showDirectory()
        {
            showContactsTab();
            sim().tap(*_screen->rightButton());
            // The list arrives after the tap, so a test that went on at once would read an empty
            // directory.
            waitFor([&] { return company().list().sectionCount() > 0; });
        }

        kit::TableView& table() { return *company().tableView(); }

        // Takes a table path, so the first person is { 1, 0 }. Gives null if the row has no cell
        // or the tap did not lead to a person screen, so callers assert the result first.
        std::shared_ptr<ContactsSubViewController> openPerson(kit::IndexPath path)
        {
            // Only rows in view have cells. Without the scroll and the layout, a row further down
            // would have no cell to tap.
            table().scrollToRowAtIndexPath(path, kit::TableViewScrollPosition::Top, false);
            table().layoutIfNeeded();
            auto cell = table().cellForRowAtIndexPath(path);
            if (!cell)
                return nullptr;
            sim().tap(*cell);
            sim().settle();
            return std::dynamic_pointer_cast<ContactsSubViewController>(_navigation->topViewController());
        }

        // Searches as a user would, ending with the return key. The results screen is on top
        // afterwards, but its answer from the server may still be on the way.
        void search(const std::string& text)
        {
            auto field = company().searchBar()->textField();
            // Typing adds to what the field already holds, so text left from an earlier search has
            // to go first.
            company().searchBar()->setText("");
            sim().tap(*field);
            sim().type(text);
            sim().pressReturn();
            sim().settle();
        }
    };

    TEST_F(CompanyDirectoryTest, SwitchShowsOnePageAtATime)
    {
        showContactsTab();
        ASSERT_EQ(_screen->activeViewController(), _screen->personalPage());
        auto titleView = _screen->navigationItem().titleView();
        ASSERT_TRUE(titleView);
        EXPECT_EQ(_screen->leftButton()->frame().x(), 0);
        EXPECT_EQ(_screen->rightButton()->frame().x(), kit::Image::named("Right.png").size().width);
        EXPECT_EQ(_screen->leftButton()->currentTitle(), "个人通迅录");
        EXPECT_EQ(_screen->rightButton()->currentTitle(), "企业通迅录");

        // The selected button again: nothing happens, not even a new count.
        sim().tap(*_screen->leftButton());
        // Showing the personal page starts a count of the contacts, so a held count task would
        // mean that the tap had loaded the page again.
        EXPECT_FALSE(_loader->holdsTaskOfType(TaskTypeContactsCount));
        EXPECT_TRUE(_screen->leftButton()->isSelected());
        EXPECT_EQ(_screen->activeViewController(), _screen->personalPage());

        sim().tap(*_screen->rightButton());
        EXPECT_TRUE(_screen->rightButton()->isSelected());
        EXPECT_FALSE(_screen->leftButton()->isSelected());
        EXPECT_EQ(_screen->activeViewController(), _screen->companyPage());
        EXPECT_FALSE(personal().isAppearing());
        EXPECT_TRUE(company().isVisible());
        // The page that was left is taken out of the view tree, not merely covered.
        EXPECT_FALSE(personal().view()->superview());
        EXPECT_EQ(company().view()->frame(),
            kit::Rect(0, 0, _screen->view()->bounds().width(), _screen->view()->bounds().height()));
    }

    // 6000 persons: the table materialises only the rows in view, however far it scrolls.
    TEST_F(CompanyDirectoryTest, DirectoryListsItsSectionsWithOnlyTheVisibleCells)
    {
        showDirectory();
        const auto& titles = company().list().titles();
        ASSERT_GT(titles.size(), 2u);
        // One more than the list has, for the placeholder.
        EXPECT_EQ(table().numberOfSections(), 1 + static_cast<int>(titles.size()));
        int people = 0;
        // Starts at 1 so that the placeholder row is not counted as a person.
        for (int section = 1; section < table().numberOfSections(); ++section)
            people += table().numberOfRowsInSection(section);
        EXPECT_EQ(people, 6000);
        EXPECT_EQ(table().frame(), kit::Rect(0, 0, company().view()->bounds().width(), 368));
        // The index leaves the placeholder out, so index entry i belongs to table section i + 1.
        EXPECT_EQ(table().sectionIndexTitles(), titles);
        EXPECT_TRUE(table().isShowingSectionIndex());
        EXPECT_EQ(company().searchBar()->frame(), kit::Rect(0, 0, table().bounds().width() - 100, 55));

        // The placeholder above the people: one empty row of 50 points under an empty title.
        EXPECT_EQ(table().numberOfRowsInSection(0), 1);
        EXPECT_EQ(table().rectForRowAtIndexPath({ 0, 0 }).height(), 50);
        EXPECT_EQ(company().titleForHeaderInSection(table(), 0), std::optional<std::string>(""));

        // Table section 1 is list section 0, and row 2 shows the picture named "2".
        auto cell = table().cellForRowAtIndexPath({ 1, 2 });
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->textLabel()->text(), company().list().namesIn(0).at(2));
        EXPECT_EQ(cell->imageView()->image().name(), kit::Image::named("2").name());
        EXPECT_EQ(cell->imageView()->highlightedImage().name(), kit::Image::named("1.png").name());
        EXPECT_EQ(table().rectForRowAtIndexPath({ 1, 2 }).height(), 50);

        std::size_t visible = table().visibleCells().size();
        // At 50 points a row, 368 points can touch nine rows at most: one point of the first,
        // seven whole rows (350) and 17 points of the ninth.
        EXPECT_LE(visible, 9u);
        double bottom = table().contentSize().height - table().bounds().height();
        // Moves through the whole content in twentieths, laying out after each step as scrolling
        // would.
        for (double y = 0; y < bottom; y += bottom / 20) {
            table().setContentOffset({ 0, y });
            table().layoutIfNeeded();
            EXPECT_LE(table().visibleCells().size(), 9u);
        }
        // Each step asks only for the rows that came into view, reusing the cells that left.
        EXPECT_LT(table().cellRequestCount(), 200u);
        // At about twenty steps of up to nine rows each, some 180 cells are asked for, well below
        // the 6000 people; the cells that wait for reuse stay about one screenful.
        EXPECT_LE(table().reusePoolSize(), 10u);
    }

    // Choosing an index title brings the header of its section to the top, as far as the content
    // allows.
    TEST_F(CompanyDirectoryTest, IndexTitleJumpsToItsSection)
    {
        showDirectory();
        const auto& titles = company().list().titles();
        for (int index : { 0, static_cast<int>(titles.size()) / 2 }) {
            table().selectSectionIndex(index);
            table().layoutIfNeeded();
            // The offset cannot pass the content height less the visible height, so a section near
            // the end stops below the top. Index 0 leads to table section 1.
            double expected = std::min(table().rectForHeaderInSection(1 + index).y(),
                table().contentSize().height - table().bounds().height());
            EXPECT_DOUBLE_EQ(table().contentOffset().y, expected) << titles[index];
        }
        // A title the list does not hold goes to the last section, not past the end.
        EXPECT_EQ(company().sectionForSectionIndexTitle(table(), "no such title", 0), table().numberOfSections() - 1);
    }

    TEST_F(CompanyDirectoryTest, SearchSendsTheTextEncodedAndReusesTheResultsScreen)
    {
        showDirectory();
        // The space is there on purpose: it shows that a blank is encoded along with the Chinese
        // characters.
        search("张 伟");
        auto results = company().viewControllerSearch();
        ASSERT_TRUE(results);
        EXPECT_EQ(_navigation->topViewController(), results);
        EXPECT_FALSE(company().searchBar()->textField()->isFirstResponder());
        // The screen asks once when the search starts and again when its view loads.
        waitFor([&] {
            // The directory itself is loaded from the same path, so only queries with a name are
            // counted as searches.
            auto queries = loggedQueries("/zefa/resource/addressBookList");
            return std::count_if(queries.begin(), queries.end(), [](const std::string& q) {
                return q.find("name=") != std::string::npos;
            }) == 2;
        });
        auto queries = loggedQueries("/zefa/resource/addressBookList");
        // The UTF-8 bytes of 张 are E5 BC A0 and those of 伟 are E4 BC 9F; the space between them
        // becomes %20, not a plus sign.
        EXPECT_NE(queries.back().find("name=%E5%BC%A0%20%E4%BC%9F"), std::string::npos) << queries.back();
        waitFor([&] { return results->list().sectionCount() == 1; });
        // One untitled section and a placeholder with no height.
        EXPECT_EQ(results->list().titles(), std::vector<std::string> { "" });
        // The results table keeps the placeholder section too, so people still start at section 1,
        // but here it takes no room.
        EXPECT_EQ(results->tableView()->rectForRowAtIndexPath({ 0, 0 }).height(), 0);
        EXPECT_FALSE(results->tableView()->tableHeaderView());

        // Back to the directory, whose search bar starts the second search; the same results
        // screen, compared by pointer, has to be pushed again.
        _navigation->popViewControllerAnimated(false);
        sim().settle();
        search("王");
        EXPECT_EQ(company().viewControllerSearch(), results);
        EXPECT_EQ(_navigation->topViewController(), results);
        // The section count was already 1 after the first search, so the wait asks for a name as
        // well.
        waitFor([&] { return results->list().sectionCount() == 1 && !results->list().namesIn(0).empty(); });
        for (const auto& name : results->list().namesIn(0))
            EXPECT_NE(name.find("王"), std::string::npos) << name;
    }

    TEST_F(CompanyDirectoryTest, TypingFiltersTheLoadedDirectoryAndTheServerSearchReplacesWhatWasFound)
    {
        showDirectory();
        // The finder can be ready later than the list; typing before that would not show the local
        // filtering this test is about.
        waitFor([&] { return company().hasFinder(); });
        const std::string name = company().list().namesIn(0).at(0);
        auto field = company().searchBar()->textField();
        sim().tap(*field);
        sim().type(name);
        sim().settle();
        // The exact name comes first, in one untitled section without an index.
        ASSERT_TRUE(company().isShowingFound());
        // The placeholder and the one section of people found; the directory's own sections are
        // out of the table meanwhile.
        ASSERT_EQ(table().numberOfSections(), 2);
        ASSERT_GE(table().numberOfRowsInSection(1), 1);
        EXPECT_EQ(table().cellForRowAtIndexPath({ 1, 0 })->textLabel()->text(), name);
        EXPECT_TRUE(table().sectionIndexTitles().empty());

        // Typed after the name still in the field, so the whole text matches no one. The section
        // stays, with no rows.
        sim().type("zzzzqqqq");
        sim().settle();
        EXPECT_EQ(table().numberOfRowsInSection(1), 0);
        // size() counts bytes, three for a common Chinese character, so this is at least as many
        // backspaces as there are characters: a name of two characters gives 6 + 8 = 14 for 10.
        // The surplus falls on an empty field.
        for (std::size_t typed = 0; typed < name.size() + 8; ++typed)
            sim().backspace();
        sim().settle();
        EXPECT_FALSE(company().isShowingFound());
        EXPECT_EQ(table().numberOfSections(), 1 + static_cast<int>(company().list().sectionCount()));

        // The search button: the results screen starts with what was found here, then shows the
        // server's answer.
        sim().type(name);
        sim().pressReturn();
        // Nothing settles between the return key and these checks, because they look at the short
        // time before the server's answer replaces the names found locally.
        auto results = company().viewControllerSearch();
        ASSERT_TRUE(results);
        EXPECT_TRUE(results->isShowingFound());
        EXPECT_EQ(results->shownList().namesIn(0).at(0), name);
        sim().settle();
        // Waits for both signs, since the local names also fill one section and the count alone
        // would not tell the two lists apart.
        waitFor([&] { return !results->isShowingFound() && results->list().sectionCount() == 1; });
        EXPECT_FALSE(results->isShowingFound());
    }

    // Opens the second person of the first section and checks the labels, the call and the message
    // against that person's entry in the list.
    TEST_F(CompanyDirectoryTest, PersonScreenShowsThePersonAndActsOnIt)
    {
        showDirectory();
        // List position (0, 1) is the table path { 1, 1 } opened below; the section differs by the
        // placeholder.
        auto person = company().list().person(0, 1);
        std::string name = person.find("name")->text();
        std::string phone = person.find("phone")->text();
        std::string email = person.find("email")->text();
        auto detail = openPerson({ 1, 1 });
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->title(), "简介");
        EXPECT_EQ(detail->lblName()->text(), name);
        EXPECT_EQ(detail->lblPhone()->text(), phone);
        EXPECT_EQ(detail->lblEmail()->text(), email);
        // The label is as large as its text needs, not a fixed size that could cut a long name.
        EXPECT_EQ(detail->lblName()->frame().size, detail->lblName()->sizeThatFits({}));
        ASSERT_TRUE(_screen->navigationItem().backBarButtonItem());
        // The title of the back button is read from the screen that was left, not from the person
        // screen.
        EXPECT_EQ(_screen->navigationItem().backBarButtonItem()->title(), "推荐");
        EXPECT_EQ(
            detail->bttnPhoneButton()->titleColorForState(kit::ControlStateHighlighted), kit::Color::greenColor());

        sim().tap(*detail->bttnPhoneButton());
        sim().tap(*detail->bttnSMSButton());
        sim().settle();
        // The whole list is compared, so the order of the two taps counts and no further address
        // may have been opened.
        EXPECT_EQ(_opener->opened(), (std::vector<std::string> { "tel:" + phone, "sms://" + phone }));
        ASSERT_TRUE(detail->callWebView());
        EXPECT_TRUE(detail->callWebView()->isHidden());
    }

    // With texting unavailable the button opens nothing. With it available the composer appears,
    // and only its send button hands over an address; cancelling leaves the count at one.
    TEST_F(CompanyDirectoryTest, ComposerIsOfferedOnlyWhenTheHandsetCanSendText)
    {
        showDirectory();
        auto detail = openPerson({ 1, 0 });
        ASSERT_TRUE(detail);
        // Replaces the handset's own answer for this test; TearDown() takes it back.
        TextMessaging::setCanSendText(false);
        sim().tap(*detail->bttnSendButton());
        sim().settle();
        EXPECT_FALSE(detail->modalViewController());

        TextMessaging::setCanSendText(true);
        sim().tap(*detail->bttnSendButton());
        sim().settle();
        auto composer = std::dynamic_pointer_cast<MessageComposeViewController>(detail->modalViewController());
        ASSERT_TRUE(composer);
        // Built from the labels, so the text must match what the person screen shows.
        std::string body = "Name:" + detail->lblName()->text() + "\nPhone:" + detail->lblPhone()->text()
            + "\nEmail:" + detail->lblEmail()->text();
        EXPECT_EQ(composer->body(), body);
        EXPECT_EQ(composer->bodyLabel()->text(), body);
        sim().tap(*composer->sendButton());
        sim().settle();
        EXPECT_FALSE(detail->modalViewController());
        ASSERT_EQ(_opener->opened().size(), 1u);
        EXPECT_EQ(_opener->opened().front(), MessageComposeViewController::addressFor(body));
        // The colon after Name is encoded as %3A, because the body is part of the address.
        EXPECT_TRUE(_opener->opened().front().starts_with("sms:?body=Name%3A"));

        // Cancel leaves without handing anything over.
        sim().tap(*detail->bttnSendButton());
        sim().settle();
        ASSERT_TRUE(detail->modalViewController());
        sim().tap(
            *std::dynamic_pointer_cast<MessageComposeViewController>(detail->modalViewController())->cancelButton());
        sim().settle();
        EXPECT_FALSE(detail->modalViewController());
        EXPECT_EQ(_opener->opened().size(), 1u);
    }

    // The colleague's name comes as one text and is stored undivided, with no attempt to split off
    // a first name.
    TEST_F(CompanyDirectoryTest, AddingAPersonPutsTheWholeNameInTheLastName)
    {
        showDirectory();
        auto detail = openPerson({ 1, 0 });
        ASSERT_TRUE(detail);
        // The add button takes its data from the labels, so setting them gives the test a known
        // person.
        detail->lblName()->setText("张三");
        detail->lblPhone()->setText("13512345678");
        detail->lblEmail()->setText("zhangsan@demo.veltrane.cn");
        sim().tap(*detail->bttnAddButton());

        // Reads through a newly opened book, which shows that the person was saved and not just
        // held by the screen.
        auto people = AddressBook::open()->copyArrayOfAllPeople();
        ASSERT_EQ(people.size(), 1u);
        const auto& added = people.front();
        ASSERT_TRUE(added.value(kABPersonLastNameProperty));
        EXPECT_EQ(added.value(kABPersonLastNameProperty)->text(), "张三");
        EXPECT_FALSE(added.value(kABPersonFirstNameProperty));
        ASSERT_EQ(added.entries(kABPersonPhoneProperty).size(), 1u);
        EXPECT_EQ(added.entries(kABPersonPhoneProperty).front().label, kABPersonPhoneMainLabel);
        EXPECT_EQ(added.entries(kABPersonPhoneProperty).front().value.text(), "13512345678");
        ASSERT_EQ(added.entries(kABPersonEmailProperty).size(), 1u);
        EXPECT_EQ(added.entries(kABPersonEmailProperty).front().label, kABWorkLabel);
    }

    // Once with a word of confirmation, never twice: a second tap, or the same colleague opened
    // again, finds the person already in the book.
    TEST_F(CompanyDirectoryTest, AddingAPersonConfirmsItAndASecondTapAddsNoCopy)
    {
        showDirectory();
        for (const char* expected : { ContactsSubViewController::addedMessage,
                 ContactsSubViewController::alreadyAddedMessage, ContactsSubViewController::alreadyAddedMessage }) {
            SCOPED_TRACE(expected);
            // In the first round the directory is on top and the person is opened. In the second
            // the person screen is still there, so this is the second tap. After the pop at its
            // end, the third round opens the same colleague again.
            auto detail = std::dynamic_pointer_cast<ContactsSubViewController>(_navigation->topViewController());
            if (!detail)
                detail = openPerson({ 1, 0 });
            ASSERT_TRUE(detail);
            sim().tap(*detail->bttnAddButton());
            auto shown = overlaysOn(*detail->view());
            ASSERT_EQ(shown.size(), 1u); // a newer message replaces the older one
            EXPECT_EQ(shown.front()->labelText(), expected);
            // One in all three rounds: the first adds the person and the others must not add a
            // copy.
            EXPECT_EQ(AddressBook::open()->personCount(), 1);
            if (std::string(expected) == ContactsSubViewController::alreadyAddedMessage) {
                _navigation->popViewControllerAnimated(false); // the colleague opened again
                sim().settle();
            }
        }
    }

    // Rows past the tenth of a section keep a picture: the ten shipped ones repeat.
    TEST_F(CompanyDirectoryTest, EveryRowOfALongSectionHasAnAvatar)
    {
        showDirectory();
        int section = 1;
        // Looks for a section with at least 25 rows, because the rows tried below go up to 23. The
        // ASSERT after the loop reports a directory without one.
        while (section < table().numberOfSections() && table().numberOfRowsInSection(section) < 25)
            ++section;
        ASSERT_LT(section, table().numberOfSections());
        // Chosen around the points where the pictures start again: row 9 shows "9", rows 10 and 11
        // show "0" and "1", row 23 shows "3".
        for (int row : { 0, 9, 10, 11, 19, 23 }) {
            SCOPED_TRACE(row);
            table().scrollToRowAtIndexPath({ section, row }, kit::TableViewScrollPosition::Top, false);
            table().layoutIfNeeded();
            auto cell = table().cellForRowAtIndexPath({ section, row });
            ASSERT_TRUE(cell);
            EXPECT_FALSE(cell->imageView()->image().isEmpty());
            EXPECT_EQ(cell->imageView()->image().name(), kit::Image::named(std::to_string(row % 10)).name());
        }
    }

    TEST_F(CompanyDirectoryTest, TheSearchFieldSaysWhatItSearchesAndTheResultsHaveATitle)
    {
        showDirectory();
        EXPECT_EQ(company().searchBar()->placeholder(), CompanyContactsViewController::searchPlaceholder);
        search("张");
        auto results = std::dynamic_pointer_cast<CompanyContactsViewController>(_navigation->topViewController());
        ASSERT_TRUE(results);
        // The title is checked on the screen and on the navigation bar, so it has to reach what
        // the user sees.
        EXPECT_EQ(results->title(), CompanyContactsViewController::resultsTitle);
        EXPECT_EQ(_navigation->navigationBar()->topItem()->title(), CompanyContactsViewController::resultsTitle);
    }

    TEST_F(CompanyDirectoryTest, UnjoinedDeviceIsToldToJoinAndNothingIsAsked)
    {
        // Both steps are needed, and before the tab is opened: the settings file is deleted and
        // the values already loaded in the shared store are dropped, so the screen finds a device
        // that has not joined.
        std::filesystem::remove(_session->home().documents() / SettingsStore::fileName);
        SettingsStore::shared().resetForTesting();
        showContactsTab();
        sim().tap(*_screen->rightButton());
        auto overlays = overlaysOn(*company().view());
        ASSERT_EQ(overlays.size(), 1u);
        EXPECT_EQ(overlays.front()->labelText(), "请先激活设备...");
        // The message must come from the missing settings, not from a refused request, so the
        // server's log has to be empty for this path.
        EXPECT_TRUE(loggedQueries("/zefa/resource/addressBookList").empty());
    }

    // Repeats the setup with a server that answers the directory path with garbage; the fault
    // names that path alone.
    class BrokenDirectoryTest : public CompanyDirectoryTest {
    protected:
        std::vector<std::string> serverArguments() const override
        {
            return { "--fault", "/zefa/resource/addressBookList=garbage" };
        }
    };

    TEST_F(BrokenDirectoryTest, AnswerThatIsNoPropertyListSaysServerErrorAndOffersToAskAgain)
    {
        showContactsTab();
        sim().tap(*_screen->rightButton());
        // While the answer is awaited the page shows that it is waiting.
        EXPECT_TRUE(company().loadState()->isLoading());
        // Checked right after the tap, with no settling in between, while the answer is still
        // awaited.
        EXPECT_TRUE(kit::ViewQuery::isShown(*company().loadState()));
        waitFor([&] { return !overlaysOn(*company().view()).empty(); });
        auto overlays = overlaysOn(*company().view());
        ASSERT_EQ(overlays.size(), 1u);
        EXPECT_EQ(overlays.front()->labelText(), "服务器错误");
        // Only the placeholder row, and a line that stays after the overlay.
        EXPECT_EQ(table().numberOfSections(), 1);
        // Lets the overlay's time pass, so that the text read next is the line on the page itself.
        sim().advance(3);
        EXPECT_FALSE(company().loadState()->isLoading());
        EXPECT_EQ(company().loadState()->messageLabel()->text(), "服务器错误");
        // The log already holds the failed request, so the retry is recognised by the number
        // growing.
        auto asked = loggedQueries("/zefa/resource/addressBookList").size();
        sim().tap(*company().loadState()->retryButton());
        EXPECT_TRUE(company().loadState()->isLoading());
        waitFor([&] { return loggedQueries("/zefa/resource/addressBookList").size() > asked; });
        // The log shows the request before its answer has been dealt with. The answer is awaited
        // and its closures run here, while the screen still exists.
        HttpClient::waitForAsyncIdle();
        RunLoop::main().runPending();
    }

} // namespace
} // namespace veltrane::testsupport
