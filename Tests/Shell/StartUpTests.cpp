// The real app's start-up and lifecycle against a management server of the test's own: what shows
// at start in each join state, launch addresses at start and while running, the configuration
// progress and failure on the window, the activation screen, push, the background, and the
// location updates that trigger the carrier report.
#include "ShellTestFixture.h"

#include "Core/FeedCache.h"
#include "Core/TaskHelper.h"
#include "Enrollment/EnrollmentCompletion.h"
#include "Enrollment/Screens/SNViewController.h"
#include "Kit/AlertView.h"
#include "Kit/ProgressHUD.h"
#include "Kit/TextField.h"
#include "Kit/ViewQuery.h"
#include "News/Screens/NewsViewController.h"
#include "Platform/TelephonyNetworkInfo.h"
#include "Render/Snapshot.h"
#include "ScreenBase/BackgroundListener.h"
#include "Shell/ServerSwitchQuestion.h"
#include "Widgets/DecodedImageCache.h"
#include "Widgets/DelayImageView.h"
#include "Widgets/ImageCache.h"

#include "Support/LoopbackServer.h"
#include "Support/MainLoopWait.h"

#include <condition_variable>
#include <map>
#include <mutex>

using namespace veltrane;
using namespace veltrane::testsupport;

namespace {

// A management server that answers the configuration files and counts every request by path.
class CountingServer {
public:
    // Each route is registered before start(), so that the first request already finds its
    // handler. The handlers run on the server's own threads while the test reads from the main
    // one, which is why shared state is touched under _lock.
    CountingServer()
    {
        // The key is the method, a space and the path, as in "GET /zefa/resource/sif". For one key
        // the count grows, while the body is replaced by that of the latest request. The guard is
        // gone when this returns, so a handler may lock _lock again afterwards; the mutex is not
        // recursive.
        auto count = [this](const httplib::Request& request) {
            std::lock_guard guard(_lock);
            ++_counts[request.method + " " + request.path];
            _bodies[request.method + " " + request.path] = request.body;
        };
        _server.server().Get(
            "/zefa/resource/sif", [this, count](const httplib::Request& request, httplib::Response& response) {
                // Counted before the wait, so a held request can already be seen by count().
                count(request);
                std::unique_lock guard(_lock);
                // The wait gives _lock up while it sleeps, so other handlers and the test's own
                // calls go on during a hold. With no hold set, the predicate is true at once and
                // nothing waits.
                _released.wait(guard, [this] { return !_holdConfiguration; });
                response.set_content(PlistValue(PlistDictionary { { "company", "c" } }).toXml(), "text/xml");
            });
        _server.server().Get(
            "/zefa/resource/dmc", [this, count](const httplib::Request& request, httplib::Response& response) {
                count(request);
                std::lock_guard guard(_lock);
                response.status = _enrollmentStatus;
                // A refusal says so in words; a body that holds an address would be used whatever its status.
                if (_enrollmentStatus >= 400) {
                    response.set_content("unknown activation code\n", "text/plain");
                    return;
                }
                // The empty port leaves the enrollment link without a port part, and SERVER-CODE
                // differs from any code a test sends, so a link that carries it was built from
                // this answer.
                PlistDictionary server { { "address", "enroll.example.com" }, { "port", "" } };
                PlistDictionary activation { { "code", "SERVER-CODE" } };
                response.set_content(
                    PlistValue(PlistDictionary { { "dmconfig",
                                   PlistDictionary { { "dmserver", server }, { "activationCode", activation } } } })
                        .toXml(),
                    "text/xml");
            });
        // notificationSurvey has two roles: the push token is posted to it and the notices are
        // read from it. The method in the key keeps the two counts apart.
        for (const char* path :
            { "/zefa/resource/deviceinfo", "/zefa/resource/notificationSurvey", "/zefa/resource/traffic" }) {
            _server.server().Post(path, [count](const httplib::Request& request, httplib::Response& response) {
                count(request);
                response.set_content("ok", "text/plain");
            });
        }
        _server.server().Get(
            "/zefa/resource/notificationSurvey", [count](const httplib::Request& request, httplib::Response& response) {
                count(request);
                response.set_content(PlistValue(PlistArray {}).toXml(), "text/xml");
            });
        _server.server().Get(
            "/zefa/resource/informationList", [count](const httplib::Request& request, httplib::Response& response) {
                count(request);
                // Exactly one item, which a later test finds again as one row of the news table.
                PlistDictionary item { { "id", "1" }, { "title", "第一条资讯" }, { "summary", "s" } };
                response.set_content(PlistValue(PlistArray { PlistValue(item) }).toXml(), "text/xml");
            });
        _server.server().Get(
            "/zefa/resource/softwarelist", [count](const httplib::Request& request, httplib::Response& response) {
                count(request);
                response.set_content(PlistValue(PlistDictionary {}).toXml(), "text/xml");
            });
        _server.start();
    }
    // The server stops (its handlers finish) before the maps they write go.
    ~CountingServer()
    {
        // A handler still waiting in a hold would not return, and stop() waits for the handlers,
        // so the hold has to end first.
        release();
        _server.stop();
    }

    std::string baseUrl() const { return _server.baseUrl(); }
    int port() const { return _server.port(); }
    int count(const std::string& key)
    {
        std::lock_guard guard(_lock);
        // operator[] adds a zero for a path that was not requested, so the answer is 0 and no
        // error; it also means this method cannot be const.
        return _counts[key];
    }
    std::string body(const std::string& key)
    {
        std::lock_guard guard(_lock);
        return _bodies[key];
    }
    void holdConfiguration()
    {
        std::lock_guard guard(_lock);
        _holdConfiguration = true;
    }
    void release()
    {
        {
            // The inner block gives the lock back before the notification, so that a woken handler
            // can take it straight away.
            std::lock_guard guard(_lock);
            _holdConfiguration = false;
        }
        _released.notify_all();
    }
    // From 400 up, the dmc route answers with the plain refusal text; below that it sends the
    // property list under the given status.
    void setEnrollmentStatus(int status)
    {
        std::lock_guard guard(_lock);
        _enrollmentStatus = status;
    }

private:
    // Declared first and therefore destroyed last, after the maps its handlers write to. That
    // order is why the destructor stops it by hand.
    LoopbackServer _server;
    // Guards the counts, the bodies, the hold flag and the enrollment status.
    std::mutex _lock;
    std::condition_variable _released;
    std::map<std::string, int> _counts;
    std::map<std::string, std::string> _bodies;
    bool _holdConfiguration = false;
    int _enrollmentStatus = 200;
};

class StartUpTest : public ShellTest {
protected:
    // A failed ASSERT leaves a test before its own release(). Ending the hold here lets the
    // blocked download finish before the fixture takes the app down.
    void TearDown() override
    {
        _server.release();
        ShellTest::TearDown();
    }
    // Stores no CodeKey, so on its own this still counts as not joined and the activation screen
    // comes up. Tests that need a joined handset call storeJoinedHandset() as well.
    void storeServer()
    {
        SettingsStore::shared().setValue(SettingsKey::ServerUrl, PlistValue(_server.baseUrl()));
        SettingsStore::shared().setValue(SettingsKey::WizardDone, PlistValue(true));
        SettingsStore::shared().save();
    }
    // Lets every queued task finish and its callbacks run.
    void settleTasks()
    {
        // A callback run by the loop may queue a new task, which one pass would miss. Three rounds
        // cover a chain of a task, the task its callback starts, and one more after that.
        for (int round = 0; round < 3; ++round) {
            DataLoader::loader().waitUntilIdle();
            RunLoop::main().runPending();
        }
        sim().settle();
    }
    // A device that never joined, past the introduction.
    void storeIntroductionDone()
    {
        SettingsStore::shared().setValue(SettingsKey::WizardDone, PlistValue(true));
        SettingsStore::shared().save();
    }
    std::string launchAddress(const std::string& code) const
    {
        return "zefa://127.0.0.1:" + std::to_string(_server.port()) + "?code=" + code;
    }
    // The text of the transient overlay showing anywhere in the window.
    std::optional<std::string> overlayText()
    {
        // Overlays in another mode, such as the progress of a running join, and those no longer
        // showing are passed over. With none left the result is nullopt, which makes a comparison
        // with an expected text fail plainly.
        for (const auto& hud : kit::ViewQuery::findAll<kit::ProgressHUD>(window()))
            if (hud->mode() == kit::ProgressHUDMode::Text && hud->isShowing())
                return hud->labelText();
        return std::nullopt;
    }
    // Ten letters and ten digits: exactly the length the activation screen accepts, and nothing
    // that escaping would change.
    const std::string code20 = "ABCDEFGHIJ0123456789";
    // GoogleTest builds a new fixture for each test, so the counts start from zero every time and
    // the port may differ.
    CountingServer _server;
};

// CodeKey alone tells the join states apart here: absent means not joined, empty means the
// configuration was downloaded, and text means a join is still pending. Absence is what brings up
// the activation screen.
TEST_F(StartUpTest, WhatTheFirstTabShowsAtStartFollowsTheJoinState)
{
    struct Case {
        const char* name;
        std::optional<std::string> codeKey;
        bool activation;
    };
    for (const Case& c : { Case { "never joined", std::nullopt, true }, Case { "download run", "", false },
             Case { "join pending", "PENDINGCODE", false } }) {
        SCOPED_TRACE(c.name);
        SettingsStore::shared().resetForTesting();
        SettingsStore::shared().setValue(SettingsKey::WizardDone, PlistValue(true));
        // Written in each case, with nullopt for the first, so that an absent key and an empty one
        // stay two different inputs.
        SettingsStore::shared().setValue(
            SettingsKey::CodeKey, c.codeKey ? std::optional(PlistValue(*c.codeKey)) : std::nullopt);
        SettingsStore::shared().save();
        launch();
        auto top = stack(0).topViewController();
        auto* activation = dynamic_cast<SNViewController*>(top.get());
        EXPECT_EQ(activation != nullptr, c.activation);
        EXPECT_EQ(shell().selectedIndex(), 0);
        if (activation) {
            EXPECT_EQ(activation->title(), "激活");
            // With neither a back button nor a left item, the bar offers no way out; the person
            // leaves through the screen's own buttons.
            EXPECT_TRUE(activation->navigationItem().hidesBackButton());
            EXPECT_FALSE(activation->navigationItem().leftBarButtonItem());
            EXPECT_TRUE(activation->isVisible());
        }
        settleTasks();
        EXPECT_EQ(_server.count("GET /zefa/resource/sif"), 0); // nothing downloads at start
    }
}

// Fills the feed cache and the picture cache as an earlier run would have left them, starts the
// app, and then reads the number of decodes for each picture file.
TEST_F(StartUpTest, EachCachedPictureOfTheFirstScreenIsDecodedOnceAtStart)
{
    // Joined to a server that cannot be reached, so that the list the last run left stays on screen.
    LoopbackServer closed;
    // Starting and stopping a server yields a port that was free a moment ago. A connection to it
    // is refused at once, where an unreachable host could run into a timeout.
    closed.start();
    std::string address = closed.baseUrl();
    closed.stop();
    SettingsStore::shared().setValue(SettingsKey::ServerUrl, PlistValue(address));
    SettingsStore::shared().setValue(SettingsKey::WizardDone, PlistValue(true));
    // The empty code marks the device as joined; without it the activation screen would cover the
    // list.
    SettingsStore::shared().setValue(SettingsKey::CodeKey, PlistValue(""));
    SettingsStore::shared().save();
    // The carousel and the list show the same pictures, some of them twice.
    const std::vector<std::string> urls { address + "/pic/1.png", address + "/pic/2.png", address + "/pic/3.png",
        address + "/pic/4.png" };
    PlistArray page;
    for (int index = 0; index < 8; ++index) {
        PlistDictionary entry;
        entry.set("id", PlistValue(std::to_string(index)));
        entry.set("title", PlistValue("新闻" + std::to_string(index)));
        entry.set("recommend", PlistValue(std::string(index < 3 ? "Yes" : "No")));
        // Eight entries share four addresses: entries 0 and 4 take 1.png, entries 3 and 7 take
        // 4.png. Every picture is thus asked for at least twice, and a second decode would show in
        // the count.
        entry.set("photosPath", PlistValue(urls[static_cast<std::size_t>(index) % urls.size()]));
        page.push_back(PlistValue(std::move(entry)));
    }
    ASSERT_TRUE(FeedCache::news().write(PlistValue(page)));
    // Cairo clears a new image surface, so this is a blank picture, but it is encoded as a real
    // PNG that can be decoded. The bytes live on in the string after the surface is destroyed.
    cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 36);
    std::string picture = render::Snapshot::encodePng(pixels);
    cairo_surface_destroy(pixels);
    for (const auto& url : urls)
        ASSERT_TRUE(ImageCache::write(ImageCache::pathForUrl(url), picture));

    launch();
    settleTasks();
    // Picture fetches have a pool of their own, which waiting for the loader does not cover. Once
    // the pool is idle, the loop still has to run what is pending before the views are looked at.
    ImageFetchPool::waitIdle();
    RunLoop::main().runPending();
    sim().settle();
    for (const auto& url : urls)
        EXPECT_EQ(DecodedImageCache::decodeCount(ImageCache::pathForUrl(url)), 1u) << url;
    // And every picture view of the first screen that shows a URL shows its picture.
    int shown = 0;
    // A std::function and not a plain lambda, because it calls itself for each child and a lambda
    // has no name for itself. Picture views without a URL have nothing to show and are skipped.
    std::function<void(const kit::View&)> look = [&](const kit::View& view) {
        if (auto* picture = dynamic_cast<const DelayImageView*>(&view); picture && picture->url()) {
            EXPECT_FALSE(picture->image().isEmpty()) << *picture->url();
            ++shown;
        }
        for (const auto& child : view.subviews())
            look(*child);
    };
    look(window());
    // Keeps the walk from passing without having met a single picture.
    EXPECT_GT(shown, 0);
}

// The registrar works as a probe: it runs inside launch(), so what it records is the state of the
// app at the very moment of registration.
TEST_F(StartUpTest, StartUpRunsInOrderAndRegistersForPushLast)
{
    storeServer();
    bool shellWasUp = false;
    unsigned typesAsked = 0;
    int registrations = 0;
    kit::Application::shared().setRemoteNotificationRegistrar([&](kit::Application& app) {
        ++registrations;
        typesAsked = app.registeredNotificationTypes();
        kit::Window* window = kit::Window::keyWindow();
        // Each condition guards the next, so a missing window gives false and no crash. The
        // activation screen can be expected because storeServer() leaves CodeKey unset.
        shellWasUp = window && window->isVisible()
            && std::dynamic_pointer_cast<BCTabBarController>(window->rootViewController())
            && dynamic_cast<SNViewController*>(stack(0).topViewController().get());
    });
    launch();
    EXPECT_EQ(registrations, 1);
    EXPECT_EQ(typesAsked, 7u);
    EXPECT_TRUE(shellWasUp); // window, shell and activation screen came first
    EXPECT_EQ(window().backgroundColor(), kit::Color::whiteColor());
    EXPECT_FALSE(kit::Application::shared().isStatusBarHidden());

    // The token the platform hands back reaches the server in the platform's text form.
    kit::Application::shared().driveRegistrationToken(std::string("\x01\x02\x03\x04\xaa\xbb\xcc\xdd\xee", 9));
    // The upload leaves the main thread free, so the test keeps the loop turning until the server
    // has counted the request.
    ASSERT_TRUE(runMainLoopUntil([&] { return _server.count("POST /zefa/resource/notificationSurvey") == 1; }));
    // Two hexadecimal digits for each byte, with a space after every fourth: nine bytes make
    // groups of 4, 4 and 1. The angle brackets belong to the body.
    EXPECT_EQ(_server.body("POST /zefa/resource/notificationSurvey"), "<01020304 aabbccdd ee>");
}

TEST_F(StartUpTest, ALaunchAddressAtStartJoinsWithoutTheActivationScreen)
{
    storeIntroductionDone();
    // Held before the launch, so that the checks below meet the join halfway; otherwise the
    // download could be over before they run.
    _server.holdConfiguration();
    launch(launchAddress(code20));
    EXPECT_EQ(dynamic_cast<SNViewController*>(stack(0).topViewController().get()), nullptr);
    EXPECT_EQ(SettingsStore::shared().string(SettingsKey::ServerUrl), _server.baseUrl());
    // While the join is pending the key holds the code from the address. Once the link has been
    // opened it is the empty string, as the last check of this test shows.
    EXPECT_EQ(SettingsStore::shared().string(SettingsKey::CodeKey), code20);
    // The handler is still blocked, so the task must still be in the loader.
    EXPECT_TRUE(DataLoader::loader().holdsTaskOfType(TaskTypeConfigFiles));
    _server.release();
    ASSERT_TRUE(runMainLoopUntil([&] { return !_opener->opened().empty(); }));
    settleTasks();
    EXPECT_EQ(_server.count("GET /zefa/resource/sif"), 1);
    // Host and code both come from the dmc answer, and the code of the launch address does not
    // appear. Comparing the whole list also shows that the link was opened once.
    EXPECT_EQ(_opener->opened(),
        std::vector<std::string> {
            "https://enroll.example.com/zefa/resource/ota/startEnroll?code=SERVER-CODE&os=ios" });
    EXPECT_EQ(SettingsStore::shared().string(SettingsKey::CodeKey), "");
}

TEST_F(StartUpTest, AnAddressWhileRunningShowsTheProgressOnTheWindowUntilTheFilesAreIn)
{
    storeIntroductionDone();
    launch();
    // The hold keeps the progress on the window for as long as the checks need it.
    _server.holdConfiguration();
    EXPECT_TRUE(kit::Application::shared().driveOpenURL(launchAddress(code20)));
    // The overlay may not be there yet when driveOpenURL returns, so its arrival is waited for.
    ASSERT_TRUE(runMainLoopUntil([&] { return kit::ProgressHUD::HUDForView(window()) != nullptr; }));
    auto progress = kit::ProgressHUD::HUDForView(window());
    EXPECT_EQ(progress->labelText(), EnrollmentCompletion::progressLabel);
    EXPECT_EQ(progress->mode(), kit::ProgressHUDMode::Indeterminate);
    // Enrollment must not start before the configuration files are in.
    EXPECT_TRUE(_opener->opened().empty());
    _server.release();
    ASSERT_TRUE(runMainLoopUntil([&] { return !_opener->opened().empty(); }));
    sim().settle();
    EXPECT_EQ(kit::ProgressHUD::HUDForView(window()), nullptr);
}

TEST_F(StartUpTest, ARefusedCodeSaysWhyAndBringsTheActivationScreenBackUnjoined)
{
    storeIntroductionDone();
    launch();
    auto first = std::dynamic_pointer_cast<SNViewController>(stack(0).topViewController());
    ASSERT_TRUE(first);
    sim().tap(*first->cancleButton()); // the person looks around first, then follows a link
    sim().settle();
    _server.setEnrollmentStatus(404);
    // Eight characters, yet the request goes out and the server is the one to refuse it: the
    // length rule of the activation screen does not hold for a launch address.
    kit::Application::shared().driveOpenURL(launchAddress("NOTACODE"));
    std::shared_ptr<kit::ProgressHUD> failure;
    ASSERT_TRUE(runMainLoopUntil([&] {
        // The window may first show the progress overlay, so the mode is tested too. The pointer
        // keeps the overlay alive for the checks made after it has left the window.
        failure = kit::ProgressHUD::HUDForView(window());
        return failure && failure->mode() == kit::ProgressHUDMode::Text;
    }));
    EXPECT_EQ(failure->labelText(),
        EnrollmentCompletion::refusedMessage(std::string(TaskHelper::codeRefusedMessage) + "（HTTP 404）"));
    // The two steps bracket a display time of three seconds: still there at 2.9, gone by 3.1.
    sim().advance(2.9);
    EXPECT_TRUE(failure->isShowing());
    sim().advance(0.2);
    sim().settle();
    EXPECT_FALSE(failure->isShowing());
    EXPECT_TRUE(_opener->opened().empty());
    // Nothing of the join stays: the code can be typed again, now and at the next start.
    EXPECT_TRUE(std::dynamic_pointer_cast<SNViewController>(stack(0).topViewController()));
    // The key must be absent and not just empty, because an empty code counts as joined and would
    // keep the activation screen away at the next start.
    EXPECT_FALSE(SettingsStore::shared().value(SettingsKey::CodeKey));
    EXPECT_FALSE(SettingsStore::shared().value(SettingsKey::ServerUrl));
    SettingsStore::shared().resetForTesting();
    EXPECT_FALSE(SettingsStore::shared().value(SettingsKey::CodeKey));
}

// However the join comes, the first screens are filled as soon as it completes, not at a restart.
TEST_F(StartUpTest, AJoinFetchesTheNewsTheNoticesAndTheCatalogueAtOnce)
{
    // A typed code names no server, unlike a launch address. The test therefore writes a resources
    // directory of its own, whose PList.plist gives the address under Cert.
    TemporaryHome resources;
    PlistValue(PlistDictionary { { "Cert", PlistValue(_server.baseUrl()) } })
        .writeFile(resources.path() / "PList.plist");
    struct Way {
        const char* name;
        std::function<void()> join;
    };
    // An ASSERT inside one of these functions leaves just that function. The failure is recorded,
    // and the loop below goes on to its own wait.
    const std::vector<Way> ways = {
        { "typed on the activation screen",
            [&] {
                launch();
                auto activation = std::dynamic_pointer_cast<SNViewController>(stack(0).topViewController());
                ASSERT_TRUE(activation);
                sim().tap(*activation->txtSN());
                sim().type(code20);
                sim().tap(*activation->bttnSN());
            } },
        { "launch address while running",
            [&] {
                launch();
                kit::Application::shared().driveOpenURL(launchAddress(code20));
            } },
        { "launch address at start", [&] { launch(launchAddress(code20)); } },
    };
    ::setenv("VELTRANE_RESOURCES_DIR", resources.path().c_str(), 1);
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Each way has to begin as a device that never joined, so the join of the previous round
        // is cleared first.
        SettingsStore::shared().resetForTesting();
        storeIntroductionDone();
        // The opener and the server live through all three rounds, so each round is measured
        // against the numbers it started with.
        auto openedBefore = _opener->opened().size();
        int news = _server.count("GET /zefa/resource/informationList");
        int notices = _server.count("GET /zefa/resource/notificationSurvey");
        int catalogue = _server.count("GET /zefa/resource/softwarelist");
        way.join();
        ASSERT_TRUE(runMainLoopUntil([&] { return _opener->opened().size() > openedBefore; }));
        settleTasks();
        // At least one more, not exactly one, since other refreshes during the start may ask for
        // the same list.
        EXPECT_GE(_server.count("GET /zefa/resource/informationList"), news + 1);
        EXPECT_GE(_server.count("GET /zefa/resource/notificationSurvey"), notices + 1);
        EXPECT_GE(_server.count("GET /zefa/resource/softwarelist"), catalogue + 1);
        auto* newsScreen = dynamic_cast<NewsViewController*>(stack(0).viewControllers().front().get());
        ASSERT_TRUE(newsScreen);
        // The one item of the server's answer: the fetched list has reached the table, not just
        // the network.
        EXPECT_EQ(newsScreen->tableView()->numberOfRowsInSection(0), 1);
        EXPECT_TRUE(newsScreen->loadState()->isHidden()); // no "no server address" line left over the list
    }
    ::unsetenv("VELTRANE_RESOURCES_DIR");
}

TEST_F(StartUpTest, TheActivationScreenTakesOnlyTwentyCharactersAndCancelStoresNothing)
{
    TemporaryHome resources;
    PlistValue(PlistDictionary { { "Cert", PlistValue(_server.baseUrl()) } })
        .writeFile(resources.path() / "PList.plist");
    storeIntroductionDone();
    launch();
    auto activation = std::dynamic_pointer_cast<SNViewController>(stack(0).topViewController());
    ASSERT_TRUE(activation);
    // The screen brings its own bar image for as long as it shows; the end of this test checks
    // that the usual one returns.
    EXPECT_EQ(stack(0).navigationBar()->backgroundImage().name(), SNViewController::barImageName);
    EXPECT_EQ(activation->bttnSN()->backgroundColor(), kit::Color::rgb255(137, 206, 21));
    EXPECT_EQ(activation->bttnSN()->layer().borderColor, kit::Color::rgb255(137, 206, 21));
    EXPECT_EQ(activation->cancleButton()->backgroundColor(), kit::Color::rgb255(71, 101, 157));
    EXPECT_EQ(activation->txtSN()->layer().borderColor, kit::Color::rgb255(71, 101, 157));
    // The three controls have different types, and a braced list needs a single one, hence the
    // casts to the common base.
    for (const auto* control : { static_cast<kit::View*>(activation->bttnSN().get()),
             static_cast<kit::View*>(activation->cancleButton().get()),
             static_cast<kit::View*>(activation->txtSN().get()) }) {
        EXPECT_EQ(control->layer().cornerRadius, 3);
        EXPECT_EQ(control->layer().borderWidth, 1);
    }

    ::setenv("VELTRANE_RESOURCES_DIR", resources.path().c_str(), 1);
    // The field holds twenty characters at most, however many are typed or pasted.
    sim().tap(*activation->txtSN());
    sim().type(std::string(19, 'A'));
    // Nineteen characters are in the field, so of these two the B fits as the twentieth and the C
    // is dropped. Input that is too long is cut, not refused as a whole.
    sim().type("BC");
    EXPECT_EQ(activation->txtSN()->text(), std::string(19, 'A') + "B");
    // Three texts that are too short: 19 letters, six Chinese characters (18 bytes in UTF-8), and
    // nothing at all.
    for (const std::string& typed : { std::string(19, 'A'), std::string("中文也是字符"), std::string() }) {
        SCOPED_TRACE(typed);
        // Removes what the step before has left in the field, since typing adds to it.
        activation->txtSN()->setText("");
        sim().tap(*activation->txtSN());
        sim().type(typed);
        sim().tap(*activation->bttnSN());
        sim().settle();
        EXPECT_EQ(stack(0).topViewController(), activation); // the screen stays and says why
        EXPECT_EQ(overlayText(), SNViewController::wrongLengthMessage);
        EXPECT_FALSE(SettingsStore::shared().value(SettingsKey::CodeKey));
        // Gives the message time to go, so that the next round cannot read the old one in place of
        // its own.
        sim().advance(3);
    }
    activation->txtSN()->setText("");
    sim().tap(*activation->txtSN());
    sim().type("A&B=C#D 0123456789ZZ"); // any 20 characters
    sim().tap(*activation->bttnSN());
    sim().settle();
    ::unsetenv("VELTRANE_RESOURCES_DIR");
    EXPECT_NE(stack(0).topViewController(), activation);
    EXPECT_EQ(stack(0).navigationBar()->backgroundImage().name(), "Navibar.png"); // put back
    // The twenty typed characters become 28, as &, =, # and the space each turn into three. The
    // length is thus judged before escaping. Unescaped, the & would end the code within a query
    // and the # would cut off the rest. This has to be read before the wait below, because a
    // completed join empties the key.
    EXPECT_EQ(SettingsStore::shared().string(SettingsKey::CodeKey), "A%26B%3DC%23D%200123456789ZZ");
    ASSERT_TRUE(runMainLoopUntil([&] { return !_opener->opened().empty(); }));
    EXPECT_EQ(_server.count("GET /zefa/resource/sif"), 1);
}

TEST_F(StartUpTest, CancelLeavesTheActivationScreenForThisRunOnly)
{
    storeIntroductionDone();
    launch();
    auto activation = std::dynamic_pointer_cast<SNViewController>(stack(0).topViewController());
    ASSERT_TRUE(activation);
    sim().tap(*activation->cancleButton());
    sim().settle();
    // The activation screen was pushed over the news screen, which is now alone on its stack.
    EXPECT_EQ(stack(0).viewControllers().size(), 1u);
    EXPECT_EQ(stack(0).navigationBar()->backgroundImage().name(), "Navibar.png");
    SettingsStore::shared().resetForTesting();
    EXPECT_FALSE(SettingsStore::shared().value(SettingsKey::CodeKey)); // shown again at the next start
}

TEST_F(StartUpTest, BecomingActiveAndPushRefreshTheNoticesAndPushClearsTheBadge)
{
    storeServer();
    storeJoinedHandset();
    launch();
    settleTasks();
    // Notices are counted under GET, so a token posted to the same path would not disturb these
    // numbers.
    int before = _server.count("GET /zefa/resource/notificationSurvey");
    EXPECT_GE(before, 1); // the shell's first refresh, folded with becoming active
    kit::Application::shared().setApplicationIconBadgeNumber(5);
    // The payload is empty: both the refresh and the cleared badge follow from the push itself,
    // not from its content.
    kit::Application::shared().delegate()->didReceiveRemoteNotification(kit::Application::shared(), {});
    EXPECT_EQ(kit::Application::shared().applicationIconBadgeNumber(), 0);
    settleTasks();
    EXPECT_EQ(_server.count("GET /zefa/resource/notificationSurvey"), before + 1);
    kit::Application::shared().driveEnterBackground();
    kit::Application::shared().driveEnterForeground();
    settleTasks();
    // The trip to the background and back adds one refresh, not one for each direction.
    EXPECT_EQ(_server.count("GET /zefa/resource/notificationSurvey"), before + 2);
}

// Has both roles the shell looks for, a controller that fits on a stack and a listener, and counts
// the calls.
class ListeningScreen : public kit::ViewController, public BackgroundListener {
public:
    void applicationDidEnterBackground() override { ++heard; }
    int heard = 0;
};

TEST_F(StartUpTest, TheBackgroundReachesOnlyTheSelectedStacksFirstController)
{
    storeJoinedHandset();
    launch();
    auto listener = std::make_shared<ListeningScreen>();
    auto& news = dynamic_cast<CustomNavigationController&>(stack(0));
    news.pushViewController(listener, false);
    // The listener is on top but is not the root of the stack, so it has to be named as the first
    // controller by hand.
    news.setFirstViewController(listener);
    kit::Application::shared().driveEnterBackground();
    EXPECT_EQ(listener->heard, 1);
    // The listener stays on the News stack, which is no longer selected, so its count must stand
    // still from here on.
    tapTab(2);
    kit::Application::shared().driveEnterBackground();
    EXPECT_EQ(listener->heard, 1);
    tapTab(BCTabBarController::moreIndex);
    // The y is the top of the shell view, the top of the entry within the menu, and half its
    // height of 34, which makes 338.
    sim().tap({ 250, 20 + 301 + 17 }); // Dravix: its stack's first controller is the APN home
    sim().settle();
    auto& dravix = dynamic_cast<CustomNavigationController&>(stack(4));
    EXPECT_EQ(dravix.firstViewController(), dravix.viewControllers().front());
    kit::Application::shared().driveEnterBackground(); // heard by the APN home, if it listens
    EXPECT_EQ(listener->heard, 1);
}

TEST_F(StartUpTest, LocationUpdatesTriggerTheCarrierReportPastTheDistanceFilter)
{
    storeServer();
    storeJoinedHandset();
    launch();
    settleTasks();
    const std::string report = "POST /zefa/resource/deviceinfo";
    // The start sends one report by itself, so the fixes below are measured against a number taken
    // afresh each time.
    int atStart = _server.count(report);
    EXPECT_EQ(atStart, 1); // the shell's own first report
    auto manager = shell().locationManager();
    EXPECT_EQ(manager->desiredAccuracy(), LocationManager::accuracyBest);
    EXPECT_EQ(manager->distanceFilter(), 5000);
    EXPECT_EQ(_location->clientCount(), 1u);

    // Pairs a place with the reports it must add. At this latitude a degree of longitude is about
    // 85.3 km: 0.0235 degrees make 2.0 km, under the filter of 5000 m, and 0.0823 degrees make 7.0
    // km, over it. The first fix has no earlier one to be measured from and is reported.
    struct Fix {
        Location where;
        int reports;
    };
    // Beijing, 2 km east, then 7 km east of the first fix.
    for (const Fix& fix :
        { Fix { { 39.9042, 116.4074 }, 1 }, Fix { { 39.9042, 116.4309 }, 0 }, Fix { { 39.9042, 116.4897 }, 1 } }) {
        int before = _server.count(report);
        _location->deliver(fix.where);
        // Waiting for the loader makes the expected zero a real one; a report still on its way
        // would otherwise be missed.
        settleTasks();
        EXPECT_EQ(_server.count(report), before + fix.reports) << fix.where.longitude;
    }
}

TEST_F(StartUpTest, AJoinedHandsetAsksBeforeAnOutsideAddressMovesItToAnotherServer)
{
    storeServer();
    storeJoinedHandset();
    launch();
    // Called once to find the question and once more after the answer to see that it has gone.
    auto findAlert = [this]() -> std::shared_ptr<kit::AlertView> {
        for (const auto& view : window().subviews())
            if (auto alert = std::dynamic_pointer_cast<kit::AlertView>(view); alert && alert->isVisible())
                return alert;
        return nullptr;
    };
    // Another server on the loopback where nothing listens: the download that follows fails at once.
    const std::string other = "zefa://127.0.0.2:9?code=" + code20;
    struct Answer {
        const char* button;
        std::string serverAfter;
    };
    // The order matters: Cancel leaves the old address in place, so the second round can ask
    // again. The other way round, the check made before the tap would find the new address already
    // stored.
    for (const Answer& answer : { Answer { ServerSwitchQuestion::cancelTitle, _server.baseUrl() },
             Answer { ServerSwitchQuestion::switchTitle, "http://127.0.0.2:9" } }) {
        SCOPED_TRACE(answer.button);
        EXPECT_TRUE(kit::Application::shared().driveOpenURL(other));
        sim().settle();
        auto alert = findAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), ServerSwitchQuestion::title);
        // The question must name the server the person is about to move to.
        EXPECT_NE(alert->message().find("http://127.0.0.2:9"), std::string::npos);
        EXPECT_EQ(SettingsStore::shared().string(SettingsKey::ServerUrl), _server.baseUrl()); // not yet
        ASSERT_TRUE(sim().tapText(answer.button));
        sim().settle();
        EXPECT_FALSE(findAlert());
        EXPECT_EQ(SettingsStore::shared().string(SettingsKey::ServerUrl), answer.serverAfter);
    }
}

TEST(LocationDistance, MetresOnTheSphere)
{
    // One degree along the equator is pi * R / 180; with a mean radius of 6371 km that is 111195
    // m. The equatorial radius of 6378 km would give about 111319 m, far outside the 5 m allowed.
    EXPECT_NEAR(LocationManager::distanceBetween({ 0, 0 }, { 0, 1 }), 111195, 5);
    // Latitude comes first in each pair. This is Beijing to Shanghai, with 2 km of room for the
    // rounded figure.
    EXPECT_NEAR(LocationManager::distanceBetween({ 39.9042, 116.4074 }, { 31.2304, 121.4737 }), 1067000, 2000);
    // Compared exactly, so rounding may leave neither a small remainder nor a NaN for two equal
    // points.
    EXPECT_EQ(LocationManager::distanceBetween({ 10, 20 }, { 10, 20 }), 0);
}

} // namespace
