#pragma once

#include "Contacts/ContactsDetector.h"
#include "Contacts/ContactsTasks.h"
#include "Contacts/Screens/CompanyContactsViewController.h"
#include "Contacts/Screens/ContactsViewController.h"
#include "Contacts/Screens/PersonalContactsController.h"
#include "Core/DataLoader.h"
#include "Core/TaskHelper.h"
#include "Kit/AlertView.h"
#include "Kit/KitTestSupport.h"
#include "Kit/NavigationController.h"
#include "Kit/ProgressHUD.h"
#include "Kit/ViewQuery.h"
#include "Platform/AddressBook.h"
#include "Platform/AddressBookProperty.h"
#include "Platform/HttpClient.h"
#include "Platform/RecordingUrlOpener.h"
#include "Platform/UrlOpener.h"
#include "Support/DevServerSession.h"
#include "Support/MainLoopWait.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace veltrane::testsupport {

// The contacts tab in a navigation stack on a visible window, on the virtual clock, joined to a
// development server of the test's own; tasks run on a private loader, addresses handed to the
// platform are recorded.
class ContactsScreenTest : public kit::testsupport::KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        _session = std::make_unique<DevServerSession>(serverArguments());
        ContactsTasks::install();
        TaskHelper::setRequestTimeoutSeconds(10);
        UrlOpener::setShared(_opener);
        _book = AddressBook::open();
        ASSERT_TRUE(_book);
    }

    void TearDown() override
    {
        _loader->waitUntilIdle();
        RunLoop::main().runPending();
        _screen.reset();
        _navigation.reset();
        _window->setRootViewController(nullptr);
        _loader.reset();
        UrlOpener::setShared(nullptr);
        TaskHelper::setRequestTimeoutSeconds(30);
        _book.reset();
        _session.reset();
        KitTest::TearDown();
    }

    virtual std::vector<std::string> serverArguments() const { return {}; }

    void showContactsTab()
    {
        auto personal = std::make_shared<PersonalContactsController>(
            PersonalContactsController::Sources { _loader.get(), nullptr });
        _screen = std::make_shared<ContactsViewController>(personal, std::make_shared<CompanyContactsViewController>());
        _navigation = std::make_shared<kit::NavigationController>(_screen);
        _window->setRootViewController(_navigation);
        sim().settle();
        finishTasks();
    }

    // Lets every queued task end and its callbacks (and the engine's progress) reach the screens.
    void finishTasks()
    {
        _loader->waitUntilIdle();
        RunLoop::main().runPending();
        sim().advance(0.05);
    }

    // Waits on the main loop (real time) for an asynchronous request's answer, then lets the
    // screens settle on the virtual clock.
    void waitFor(const std::function<bool()>& done)
    {
        EXPECT_TRUE(runMainLoopUntil(done));
        sim().settle();
    }

    ABRecordID addPerson(const std::string& first, const std::string& last, const std::string& phone = "13800000000")
    {
        AddressBookPerson person;
        person.setValue(kABPersonFirstNameProperty, PlistValue(first));
        person.setValue(kABPersonLastNameProperty, PlistValue(last));
        person.setEntries(kABPersonPhoneProperty, { { kABPersonPhoneMobileLabel, PlistValue(phone) } });
        auto recordId = _book->addPerson(person);
        EXPECT_TRUE(recordId);
        return recordId.value_or(kABRecordInvalidID);
    }

    PersonalContactsController& personal() { return *_screen->personalPage(); }
    CompanyContactsViewController& company() { return *_screen->companyPage(); }

    // The overlays on a view, topmost last.
    static std::vector<std::shared_ptr<kit::ProgressHUD>> overlaysOn(kit::View& view)
    {
        std::vector<std::shared_ptr<kit::ProgressHUD>> found;
        for (auto& child : view.subviews())
            if (auto overlay = std::dynamic_pointer_cast<kit::ProgressHUD>(child))
                found.push_back(overlay);
        return found;
    }

    std::shared_ptr<kit::AlertView> shownAlert() { return kit::ViewQuery::findFirst<kit::AlertView>(*_window); }

    // The queries of the requests the server logged for `path`, oldest first.
    std::vector<std::string> loggedQueries(const std::string& path)
    {
        auto answer = HttpClient::get(_session->server().adminUrl("/devserver/requests?path=" + path), 10);
        std::vector<std::string> queries;
        auto log = answer.response ? PlistValue::parse(answer.response->body) : std::nullopt;
        if (!log || !log->isArray())
            return queries;
        for (const auto& entry : log->array())
            queries.push_back(entry.textAt("query"));
        return queries;
    }

    // How many times the address book's status and a version's records were asked for.
    std::size_t statusQueries() { return queriesNaming("status"); }
    std::size_t versionQueries() { return queriesNaming("version"); }
    std::size_t queriesNaming(const char* key)
    {
        auto queries = loggedQueries("/zefa/resource/addressbook");
        return static_cast<std::size_t>(std::count_if(
            queries.begin(), queries.end(), [&](const auto& query) { return query.find(key) != std::string::npos; }));
    }

    std::unique_ptr<DevServerSession> _session;
    std::unique_ptr<DataLoader> _loader = std::make_unique<DataLoader>(DataLoader::Startup::Quiet);
    std::shared_ptr<RecordingUrlOpener> _opener = std::make_shared<RecordingUrlOpener>();
    std::unique_ptr<AddressBook> _book;
    std::shared_ptr<ContactsViewController> _screen;
    std::shared_ptr<kit::NavigationController> _navigation;
};

} // namespace veltrane::testsupport
