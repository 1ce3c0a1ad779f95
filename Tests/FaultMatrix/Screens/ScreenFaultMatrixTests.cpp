// The screens' side of the fault table: the real app, launched in a fresh home, works against a
// development server; once a screen holds what a healthy server gave it, the server comes back on
// the same port staging one fault (or not at all), and the finger makes one exchange again. Each
// cell checks what the window shows afterwards and that every file stored before is still there,
// unchanged (unless the exchange may rewrite it: an offline copy refreshed by a usable answer, a
// notice marked read when opened). The table is printed at the end.
#include "Shell/ShellTestFixture.h"

#include "FaultMatrix/RefusingPort.h"
#include "FaultMatrix/StagedFault.h"
#include "FaultMatrix/StoredFiles.h"

#include "Apps/Screens/AppListController.h"
#include "Apps/Screens/AppsViewController.h"
#include "Contacts/Screens/CompanyContactsViewController.h"
#include "Contacts/Screens/ContactsViewController.h"
#include "Contacts/Screens/PersonalContactsController.h"
#include "Core/TaskHelper.h"
#include "Core/TaskType.h"
#include "Enrollment/EnrollmentCompletion.h"
#include "Kit/ProgressHUD.h"
#include "Kit/TableView.h"
#include "Kit/TextMeasurer.h"
#include "Kit/ViewQuery.h"
#include "News/Screens/NewsReader.h"
#include "News/Screens/NewsViewController.h"
#include "Notifications/Screens/MessageView.h"
#include "Notifications/Screens/NotificationDetailController.h"
#include "Notifications/Screens/NotificationListController.h"
#include "Platform/AddressBook.h"
#include "Platform/AddressBookProperty.h"
#include "Platform/HttpClient.h"
#include "Widgets/AsyncRequest.h"
#include "Widgets/ImageCache.h"

#include "Support/DevServerProcess.h"
#include "Support/MainLoopWait.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

using namespace veltrane;
using namespace veltrane::testsupport;
namespace fs = std::filesystem;

namespace {

using Fault = StagedFault;

class ScreenFaultMatrix;

constexpr int newsTab = 0, appsTab = 1, contactsTab = 2, trafficTab = 3;

struct ScreenExchange {
    std::string name;
    std::string where; // the dev server's fault selector
    // With the healthy server: brings the app to where the exchange is one gesture away.
    std::function<void(ScreenFaultMatrix&)> prepare;
    // With the faulty server: makes the exchange and says what the window shows afterwards.
    std::function<std::string(ScreenFaultMatrix&)> act;
    std::array<std::string, FaultCount> expected;
    std::set<std::string> mayChange = {}; // files the exchange may rewrite whatever the answer
    std::set<std::string> refreshed = {}; // files a usable answer replaces (an offline copy)
};

const std::vector<ScreenExchange>& exchanges();

// Every text a person reads is the app's own Chinese; an English text (the HTTP library's, with
// ports and timings that change from run to run) is a fault and is marked as one.
std::string describeOverlay(const std::string& text)
{
    bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (text.empty())
        return "blank overlay";
    if (ascii)
        return "ENGLISH TEXT";
    // A long text is shown up to its first line or clause, which is enough to tell it.
    for (const char* cut : { "\n", "，" })
        if (auto end = text.find(cut); end != std::string::npos)
            return "\"" + text.substr(0, end) + "…\"";
    return "\"" + text + "\"";
}

// The line an empty page shows where its content would be, as the table writes it.
std::string pageLine(const std::shared_ptr<LoadStateView>& state)
{
    if (!state || !kit::ViewQuery::isShown(*state) || state->messageLabel()->isHidden())
        return "no line";
    std::string text = state->messageLabel()->text();
    text = text.substr(0, text.find('\n'));
    return "line " + describeOverlay(text) + (kit::ViewQuery::isShown(*state->retryButton()) ? " + 重试" : "");
}

class ScreenFaultMatrix : public ShellTest, public ::testing::WithParamInterface<std::tuple<std::size_t, Fault>> {
public:
    // The exchanges below drive the app through the fixture's own means.
    using ShellTest::_location;
    using ShellTest::_opener;
    using ShellTest::launch;
    using ShellTest::sim;
    using ShellTest::stack;
    using ShellTest::tapTab;
    using ShellTest::window;

    static void SetUpTestSuite()
    {
        _seeded = new TemporaryHome();
        DevServerProcess seeding;
        seeding.start(_seeded->path() / "server");
        seeding.stop();
    }
    static void TearDownTestSuite()
    {
        std::cout << table();
        delete _seeded;
        _seeded = nullptr;
    }

    void SetUp() override
    {
        ShellTest::SetUp();
        TaskHelper::setRequestTimeoutSeconds(stalledRequestTimeout);
        AsyncRequest::setTimeoutSeconds(stalledRequestTimeout);
        fs::copy(_seeded->path() / "server", data(), fs::copy_options::recursive);
        // Fixed interface counters: the traffic passes the app makes leave the ledger as it was.
        std::ofstream(_home.path() / "counters.txt") << "en0 500 700\n";
        ::setenv("VELTRANE_COUNTERS_FILE", (_home.path() / "counters.txt").c_str(), 1);
        _port = _server.start(data()).http;
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        ::unsetenv("VELTRANE_COUNTERS_FILE");
        TaskHelper::setRequestTimeoutSeconds(30);
        AsyncRequest::setTimeoutSeconds(HttpRequest {}.timeoutSeconds);
    }

    fs::path data() const { return _home.path() / "server"; }
    std::string serverUrl() const { return "http://127.0.0.1:" + std::to_string(_port); }

    // A handset joined to the healthy server, launched, with its first exchanges done.
    void launchJoined()
    {
        SettingsStore::shared().setValue(SettingsKey::ServerUrl, PlistValue(serverUrl()));
        storeJoinedHandset();
        launch();
        settleTasks();
    }
    // Lets every queued task and asynchronous exchange end and its callbacks run.
    void settleTasks()
    {
        for (int round = 0; round < 3; ++round) {
            DataLoader::loader().waitUntilIdle();
            HttpClient::waitForAsyncIdle();
            ImageFetchPool::waitIdle();
            RunLoop::main().runPending();
            sim().settle();
        }
    }
    // Waits (real time, for a server's answer) until `done`, then lets everything settle.
    void waitFor(const std::function<bool()>& done)
    {
        runMainLoopUntil(done);
        settleTasks();
    }

    // The text overlay over the window, if one is showing.
    std::optional<std::string> overlay()
    {
        for (const auto& hud : kit::ViewQuery::findAll<kit::ProgressHUD>(window()))
            if (hud->isShowing() && hud->mode() == kit::ProgressHUDMode::Text) {
                notePlacement(*hud);
                return hud->labelText().empty() ? hud->detailsLabelText() : hud->labelText();
            }
        return std::nullopt;
    }
    // Where a shown overlay's box sits against what covers the window's bottom, and whether its
    // text has the room it needs: noted as faults, checked by the test.
    void notePlacement(kit::ProgressHUD& hud)
    {
        hud.layoutIfNeeded();
        double bottom = hud.convertPointToWindow({ 0, hud.boxFrame().maxY() }).y;
        if (bottom > window().bounds().height() - window().obscuredBottomHeight())
            _placementFaults.insert("overlay behind the bar");
        auto label = hud.labelText().empty() ? hud.detailsLabel() : hud.label();
        kit::Size needed = kit::TextMeasurer::sizeOfText(
            label->text(), label->font(), label->frame().width(), kit::LineBreakMode::WordWrap, 0);
        if (label->frame().height() + 0.5 < needed.height)
            _placementFaults.insert("overlay text cut");
    }
    std::set<std::string> _placementFaults;
    // Lets the exchange end (its task, its asynchronous requests and what their answers start), then
    // says which text overlay showed, or `otherwise`.
    std::string overlayOr(const std::string& otherwise)
    {
        std::optional<std::string> shown;
        auto look = [&] {
            if (!shown)
                shown = overlay();
        };
        // A second of the clock, frame by frame, every answer let in before each look: a screen that
        // starts its exchange only once a transition has ended still has it answered, and an overlay
        // (up for 1.5 seconds at the shortest) cannot come and go unseen.
        for (int frame = 0; frame < 60; ++frame) {
            do {
                DataLoader::loader().waitUntilIdle();
                HttpClient::waitForAsyncIdle();
                RunLoop::main().runPending();
                look();
            } while (loaderBusy() || HttpClient::hasAsyncWork());
            RunLoop::main().advance(1.0 / 60);
            look();
        }
        settleTasks();
        return shown ? describeOverlay(*shown) : otherwise;
    }

    // Whether the task queue still holds work of any kind.
    static bool loaderBusy()
    {
        for (int type = TaskTypeConfigFiles; type <= TaskTypeContactsCount; ++type)
            if (DataLoader::loader().holdsTaskOfType(type))
                return true;
        return false;
    }

    // Transient overlays run out on the virtual clock.
    void letOverlaysGo()
    {
        settleTasks();
        sim().advance(10);
        settleTasks();
    }

    template <class Controller> Controller* top(int tab)
    {
        return dynamic_cast<Controller*>(stack(tab).topViewController().get());
    }
    // A pull of the list under the bars far enough to ask for a refresh.
    void pullToRefresh()
    {
        sim().drag({ 160, 120 }, { 160, 330 }, 0.4);
        sim().settle();
    }
    int rows(kit::TableView& table)
    {
        int count = 0;
        for (int section = 0; section < table.numberOfSections(); ++section)
            count += table.numberOfRowsInSection(section);
        return count;
    }
    std::string badge()
    {
        for (const auto& bell : kit::ViewQuery::findAll<MessageView>(window()))
            if (kit::ViewQuery::isShown(*bell))
                return bell->badgeView()->isHidden() ? "no badge" : "badge " + bell->countLabel()->text();
        return "no bell";
    }

    // Stops the healthy server and points the handset at one staging the fault, or at a port that
    // refuses. The faulty server takes a port of its own: giving the healthy one's back up for it
    // could let a test running beside this one take it in between.
    void stageFault(const ScreenExchange& exchange, Fault fault)
    {
        settleTasks();
        _server.stop();
        if (fault == Refused)
            _port = _refusing.port();
        else
            _port = _server.start(data(), { "--fault", exchange.where + "=" + faultModes[fault] }).http;
        if (!SettingsStore::shared().string(SettingsKey::ServerUrl))
            return; // not joined: the launch address names the server
        SettingsStore::shared().setValue(SettingsKey::ServerUrl, PlistValue(serverUrl()));
        SettingsStore::shared().save();
    }

    // Runs one cell: what the window showed, and what went wrong with the stored files.
    std::pair<std::string, std::string> runCell(const ScreenExchange& exchange, Fault fault)
    {
        exchange.prepare(*this);
        stageFault(exchange, fault);
        auto before = StoredFiles::read(_home.path(), { "server/", "counters" });
        auto shown = exchange.act(*this);
        settleTasks();
        auto after = StoredFiles::read(_home.path(), { "server/", "counters" });
        bool usable = answersGoodBody(fault); // only a good body may replace an offline copy

        auto lost = before.lostIn(after, [&](const std::string& name) {
            return exchange.mayChange.contains(name) || (usable && exchange.refreshed.contains(name));
        });
        return { shown, lost };
    }

    // Pads to a column of `width` terminal cells (a CJK character takes two).
    static std::string padded(const std::string& text, std::size_t width)
    {
        std::size_t cells = 0;
        for (std::size_t index = 0; index < text.size();) {
            auto lead = static_cast<unsigned char>(text[index]);
            std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            cells += length == 3 && lead >= 0xE3 ? 2 : 1; // CJK and full-width forms
            index += length;
        }
        return text + std::string(cells < width ? width - cells + 1 : 1, ' ');
    }

    static std::string table()
    {
        std::lock_guard guard(_cellsLock);
        std::ostringstream out;
        out << padded("exchange", 26);
        for (auto name : faultNames)
            out << padded(name, 40);
        out << "\n";
        for (const auto& exchange : exchanges()) {
            out << padded(exchange.name, 26);
            for (int fault = 0; fault < FaultCount; ++fault) {
                auto found = _cells.find({ exchange.name, fault });
                out << padded(found == _cells.end() ? "-" : found->second, 40);
            }
            out << "\n";
        }
        return out.str();
    }
    static void record(const std::string& exchange, int fault, const std::string& cell)
    {
        std::lock_guard guard(_cellsLock);
        _cells[{ exchange, fault }] = cell;
    }

    PersonalContactsController& personalPage() { return *top<ContactsViewController>(contactsTab)->personalPage(); }
    CompanyContactsViewController* companyPage()
    {
        return top<ContactsViewController>(contactsTab)->companyPage().get();
    }

    DevServerProcess _server;
    RefusingPort _refusing;
    int _port = 0;

private:
    static TemporaryHome* _seeded;
    static std::mutex _cellsLock;
    static std::map<std::pair<std::string, int>, std::string> _cells;
};

TemporaryHome* ScreenFaultMatrix::_seeded = nullptr;
std::mutex ScreenFaultMatrix::_cellsLock;
std::map<std::pair<std::string, int>, std::string> ScreenFaultMatrix::_cells;

// --- the exchanges, each as a person makes it -------------------------------------------------------

const std::string joinFails = describeOverlay(EnrollmentCompletion::failureMessage);

void prepareUnjoined(ScreenFaultMatrix& cell)
{
    SettingsStore::shared().setValue(SettingsKey::WizardDone, PlistValue(true));
    SettingsStore::shared().save();
    cell.launch();
    cell.settleTasks();
}

std::string joinByLaunchAddress(ScreenFaultMatrix& cell)
{
    // The code the dev server knows from its demo data.
    kit::Application::shared().driveOpenURL(
        "zefa://127.0.0.1:" + std::to_string(cell._port) + "?code=DEMO0000000000000001");
    auto shown = cell.overlayOr("");
    if (!shown.empty())
        return shown;
    return cell._opener->opened().empty() ? "nothing shown" : "enrollment page opened";
}

void prepareJoined(ScreenFaultMatrix& cell)
{
    cell.launchJoined();
}

// A list under a pull-to-refresh view: the overlay the pull brings, and whether the rows stayed.
std::string refreshList(ScreenFaultMatrix& cell, kit::TableView& table)
{
    int before = cell.rows(table);
    cell.pullToRefresh();
    auto shown = cell.overlayOr("no overlay");
    int after = cell.rows(table);
    return shown + (after == before ? ", list kept" : ", " + std::to_string(after) + " rows");
}

std::string newsRefresh(ScreenFaultMatrix& cell)
{
    auto* news = cell.top<NewsViewController>(newsTab);
    auto shown = refreshList(cell, *news->tableView());
    return news->feed().items().empty() ? shown + ", " + pageLine(news->loadState()) : shown;
}

// The reader of the first row: its overlay, or whether the article came.
std::string openArticle(ScreenFaultMatrix& cell)
{
    cell.sim().tap(kit::Point { 160, 278 });
    std::shared_ptr<NewsReader> reader;
    auto shown = cell.overlayOr("");
    reader = std::dynamic_pointer_cast<NewsReader>(cell.stack(newsTab).topViewController());
    if (!reader)
        return "no reader";
    if (reader->model().newsItem())
        return shown.empty() ? "article shown" : shown + ", article shown";
    auto said = pageLine(reader->loadState());
    return shown.empty() ? said : shown + ", " + said;
}

void prepareApps(ScreenFaultMatrix& cell)
{
    cell.launchJoined();
    cell.tapTab(appsTab);
    cell.settleTasks();
}

std::string appsRefresh(ScreenFaultMatrix& cell)
{
    auto* apps = cell.top<AppsViewController>(appsTab);
    auto lists = kit::ViewQuery::findAll<kit::TableView>(*apps->view());
    for (const auto& list : lists)
        if (kit::ViewQuery::isShown(*list))
            return refreshList(cell, *list);
    return "no list";
}

// The bell's count and the notice list, after the app comes back to the foreground (a refresh).
void prepareNotices(ScreenFaultMatrix& cell)
{
    cell.launchJoined();
    for (const auto& bell : kit::ViewQuery::findAll<MessageView>(cell.window()))
        if (kit::ViewQuery::isShown(*bell))
            cell.sim().tap(*bell);
    cell.settleTasks();
}

std::string noticesAfterForeground(ScreenFaultMatrix& cell)
{
    auto* list = cell.top<NotificationListController>(newsTab);
    int before = list ? cell.rows(*list->tableView()) : -1;
    kit::Application::shared().driveEnterBackground();
    kit::Application::shared().driveEnterForeground();
    auto shown = cell.overlayOr("no overlay");
    int after = list ? cell.rows(*list->tableView()) : -1;
    return shown + (after == before ? ", list kept" : ", " + std::to_string(after) + " rows");
}

std::string openNotice(ScreenFaultMatrix& cell)
{
    auto* list = cell.top<NotificationListController>(newsTab);
    cell.sim().tap(kit::ViewQuery::centerInWindow(*list->tableView()->cellForRowAtIndexPath({ 0, 0 })));
    auto shown = cell.overlayOr("");
    auto* detail = cell.top<NotificationDetailController>(newsTab);
    if (!detail)
        return "no detail screen";
    const auto& answer = detail->model().detail();
    std::string content = answer && !answer->empty() ? "notice shown" : pageLine(detail->loadState());
    return shown.empty() ? content : shown + ", " + content;
}

// Anything on the window after an exchange the app makes without telling the user.
std::string silentExchange(ScreenFaultMatrix& cell, const std::function<void()>& exchange)
{
    exchange();
    return cell.overlayOr("nothing shown");
}

std::string carrierReport(ScreenFaultMatrix& cell)
{
    return silentExchange(cell, [&] { cell._location->deliver({ 39.9042, 116.4074 }); });
}

std::string pushToken(ScreenFaultMatrix& cell)
{
    return silentExchange(cell, [] { kit::Application::shared().driveRegistrationToken(std::string(32, '\x5a')); });
}

std::string trafficPass(ScreenFaultMatrix& cell)
{
    return silentExchange(cell, [&] { cell.tapTab(trafficTab); });
}

// The contacts tab: one person in the handset's book, the counts from the healthy server.
void prepareContacts(ScreenFaultMatrix& cell, bool backedUp)
{
    {
        auto book = AddressBook::open();
        AddressBookPerson person;
        person.setValue(kABPersonLastNameProperty, PlistValue("张三"));
        book->addPerson(person);
    }
    cell.launchJoined();
    cell.tapTab(contactsTab);
    cell.settleTasks();
    if (!backedUp)
        return;
    cell.sim().tap(*cell.personalPage().backupButton());
    cell.sim().tapText("确定备份");
    cell.letOverlaysGo();
    auto book = AddressBook::open();
    for (const auto& person : book->copyArrayOfAllPeople())
        book->removePerson(person.recordId());
    cell.tapTab(newsTab);
    cell.settleTasks();
}

// The overlay a contacts exchange brings, and the counts line the page shows after it.
std::string contactsOutcome(ScreenFaultMatrix& cell)
{
    auto shown = cell.overlayOr("no overlay");
    return shown + ", " + cell.personalPage().countInfoLabel()->text();
}

std::string contactsCount(ScreenFaultMatrix& cell)
{
    cell.tapTab(contactsTab);
    return contactsOutcome(cell);
}

std::string contactsBackup(ScreenFaultMatrix& cell)
{
    cell.sim().tap(*cell.personalPage().backupButton());
    cell.sim().tapText("确定备份");
    return contactsOutcome(cell);
}

std::string contactsRestore(ScreenFaultMatrix& cell)
{
    cell.tapTab(contactsTab);
    cell.settleTasks();
    cell.letOverlaysGo();
    cell.sim().tap(*cell.personalPage().restoreButton());
    // The confirmation waits for the preview, which reads the server's records off the main thread.
    runMainLoopUntil([&] { return kit::ViewQuery::findWithText(cell.window(), "确定恢复") != nullptr; });
    cell.sim().settle();
    if (!cell.sim().tapText("确定恢复"))
        return contactsOutcome(cell) + ", no confirmation";
    auto shown = contactsOutcome(cell);
    return shown + ", book " + std::to_string(AddressBook::open()->personCount());
}

void prepareDirectory(ScreenFaultMatrix& cell)
{
    cell.launchJoined();
    cell.tapTab(contactsTab);
    cell.settleTasks();
}

std::string openDirectory(ScreenFaultMatrix& cell)
{
    cell.sim().tap(kit::Point { 205, 42 });
    auto* company = cell.companyPage();
    auto listed = [&] { return company->list().sectionCount() > 0; };
    auto shown = cell.overlayOr("");
    std::string rows = listed() ? "directory listed" : pageLine(company->loadState());
    return shown.empty() ? rows : shown + ", " + rows;
}

// What each screen does, read with the behaviour the app promises: a transport failure is told in
// the app's own words (refused, timed out, cut off) where the screen reports failures, and nothing
// where the exchange is one the app makes without telling; a page left empty says why in a line
// with 重试; an unusable answer is no result (the news list empties, the reader and a notice say
// they could not be had, the catalogue and notices keep what they had); the status code is not
// looked at, so 500 with a good body is used, except by the address-book exchanges, which treat an
// error status or an unexpected answer as the failure it is, and the enrollment file, whose
// unusable answer turns the join down.
const std::vector<ScreenExchange>& exchanges()
{
    const std::string opened = "enrollment page opened", nothing = "nothing shown";
    const std::string kept = "no overlay, list kept";
    const std::array<std::string, 3> network
        = { "\"无法连接服务器…\"", "\"连接服务器超时…\"", "\"与服务器的连接中断…\"" };
    auto each = [](const std::string& text) {
        std::array<std::string, FaultCount> row;
        row.fill(text);
        return row;
    };
    // Columns: refused, stall, reset, garbage, wrong root, 500 + good body, bom, utf16, binary,
    // text ok, empty, 404 + good body.
    auto byAnswer = [](const std::string& failed, const std::string& unusable, const std::string& usable) {
        return std::array<std::string, FaultCount> { failed, failed, failed, unusable, unusable, usable, usable, usable,
            usable, unusable, unusable, usable };
    };
    const std::string unrecognised = "\"服务器的回答无法识别\", ";
    const std::string refused500 = "\"服务器错误（HTTP 500）\", ", refused404 = "\"服务器错误（HTTP 404）\", ";
    // The book was emptied after the backup: a count that is answered shows 本地:0.
    // The three transport failures, each told in its own words, then what follows them.
    auto told = [&](std::array<std::string, FaultCount> row, const std::string& afterNetwork) {
        for (int fault = 0; fault < 3; ++fault)
            row[fault] = network[fault] + afterNetwork;
        return row;
    };
    auto count = [&](const std::string& before, const std::string& answered, const std::string& none) {
        auto row = told(byAnswer("", "no overlay, " + none, "no overlay, " + answered), ", " + before);
        row[ServerError] = refused500 + before;
        row[NotFoundGoodBody] = refused404 + before;
        return row;
    };
    const std::string backedUp = "\"备份成功…\", 本地:1, 云端:1";
    auto backup = told(byAnswer("", backedUp, backedUp), ", 本地:1, 云端:0");
    backup[ServerError] = refused500 + "本地:1, 云端:0";
    backup[NotFoundGoodBody] = refused404 + "本地:1, 云端:0";
    auto restore = told(byAnswer("", unrecognised + "本地:0, 云端:1, book 0", "\"恢复成功…\", 本地:1, 云端:1, book 1"),
        ", 本地:0, 云端:1, book 0");
    restore[ServerError] = refused500 + "本地:0, 云端:1, book 0";
    restore[NotFoundGoodBody] = refused404 + "本地:0, 云端:1, book 0";
    auto joinByCompany = byAnswer(opened, opened, opened);
    joinByCompany[Refused] = joinFails;
    const std::string noticeLine = "line \"这条通知的内容未能取得\" + 重试";
    const std::string articleLine = "line \"这条资讯的内容未能取得\" + 重试";
    const std::string noHost = "\"配置文件中没有可用的注册服务器地址…\"";
    const std::string emptyNews = "no overlay, 0 rows, line \"暂无资讯…\" + 重试";
    const std::string serverErrorLine = "\"服务器错误\", line \"服务器错误\" + 重试";
    auto directory = byAnswer("", serverErrorLine, "directory listed");
    for (int fault = 0; fault < 3; ++fault)
        directory[fault] = "line " + network[fault] + " + 重试";
    static const std::vector<ScreenExchange> table = {
        { "configuration (sif)", "/zefa/resource/sif", prepareUnjoined, joinByLaunchAddress, joinByCompany,
            { "Settings.plist" } },
        { "enrollment file (dmc)", "/zefa/resource/dmc", prepareUnjoined, joinByLaunchAddress,
            byAnswer(joinFails, noHost, opened), { "Settings.plist" } },
        { "carrier report", "/zefa/resource/deviceinfo", prepareJoined, carrierReport, each(nothing) },
        { "push token post", "POST /zefa/resource/notificationSurvey", prepareJoined, pushToken, each(nothing) },
        { "notification list", "GET /zefa/resource/notificationSurvey", prepareNotices, noticesAfterForeground,
            each(kept), {}, { "NotificationsCache.plist" } },
        { "notification detail", "/zefa/resource/notificationSurvey?id", prepareNotices, openNotice,
            told(byAnswer("", noticeLine, "notice shown"), ", " + noticeLine), { "ReadStatus.plist" } },
        { "news list", "/zefa/resource/informationList?start", prepareJoined, newsRefresh,
            told(byAnswer("", emptyNews, kept), ", list kept"), {}, { "NewsCache.plist" } },
        { "news detail", "/zefa/resource/informationList?id", prepareJoined, openArticle,
            told(byAnswer("", articleLine, "article shown"), ", " + articleLine) },
        { "application catalogue", "/zefa/resource/softwarelist", prepareApps, appsRefresh,
            told(byAnswer("", kept, kept), ", list kept"), {}, { "AppsCache.plist" } },
        { "traffic summary post", "/zefa/resource/traffic", prepareJoined, trafficPass, each(nothing) },
        // The book was emptied after the backup: the page counts it afresh even when the server fails.
        { "contacts latest version", "/zefa/resource/addressbook?status",
            [](ScreenFaultMatrix& cell) { prepareContacts(cell, true); }, contactsCount,
            count("本地:0, 云端:1", "本地:0, 云端:1", "本地:0, 云端:0") },
        { "contacts backup", "POST /zefa/resource/addressbook",
            [](ScreenFaultMatrix& cell) { prepareContacts(cell, false); }, contactsBackup, backup },
        { "contacts version records", "/zefa/resource/addressbook?version",
            [](ScreenFaultMatrix& cell) { prepareContacts(cell, true); }, contactsRestore, restore, {},
            { "AddressBook.sqlite" } }, // a restore that is done writes the persons back
        { "company directory", "/zefa/resource/addressBookList", prepareDirectory, openDirectory, directory },
    };
    return table;
}

TEST_P(ScreenFaultMatrix, ScreenShowsWhatItShouldAndNothingStoredIsLost)
{
    const auto& [index, fault] = GetParam();
    const auto& exchange = exchanges().at(index);
    auto [shown, lost] = runCell(exchange, fault);
    record(exchange.name, fault, shown + (lost.empty() ? "" : " LOST"));
    EXPECT_EQ(shown, exchange.expected[fault]);
    EXPECT_EQ(lost, "");
    EXPECT_EQ(_placementFaults, std::set<std::string> {}); // every message above the bar, and whole
}

INSTANTIATE_TEST_SUITE_P(Exchanges, ScreenFaultMatrix,
    ::testing::Combine(::testing::Range<std::size_t>(0, exchanges().size()),
        ::testing::Values(Refused, Stall, Reset, Garbage, WrongRoot, ServerError, ByteOrderMark, Utf16, Binary, TextOk,
            EmptyBody, NotFoundGoodBody)),
    [](const auto& info) {
        std::string name = exchanges().at(std::get<0>(info.param)).name + "_" + faultNames[std::get<1>(info.param)];
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

} // namespace
