// The real app against a real dev server, headless at scale 2 on the virtual clock: the full
// redraw of each tab once its content has arrived (the four areas and the Dravix home), and the
// process's memory after a tour of every tab and 50 news articles opened and closed; the news tab's
// redraw beside the render bench's busy screen.
#include "Core/DataLoader.h"
#include "Core/SettingsStore.h"
#include "Kit/Animation.h"
#include "Kit/Application.h"
#include "Kit/NavigationController.h"
#include "Kit/Simulator.h"
#include "News/Screens/NewsViewController.h"
#include "Platform/Clock.h"
#include "Platform/RunLoop.h"
#include "Render/FrameRenderer.h"
#include "Render/RenderSetup.h"
#include "Shell/ApplicationShell.h"
#include "Shell/BCTabBarController.h"
#include "Widgets/ImageCache.h"

#include "Support/DevServerProcess.h"
#include "Support/TemporaryHome.h"

#include "BusyScreen.h"
#include "LaunchedApp.h"
#include "SideBySide.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using namespace veltrane;

// Takes the kernel's own figure from the VmRSS line, which is in kilobytes: 204800 kB comes back
// as 200. Without that file or that line the answer is 0.
double residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// A joined handset past the introduction, running the real shell against a dev server.
struct TouredApp {
    TouredApp()
    {
        render::RenderSetup::install();
        // The server has to be up before its base URL is read into the settings below.
        server.start(home.path() / "server");
        auto& settings = SettingsStore::shared();
        settings.resetForTesting();
        settings.setValue(SettingsKey::ServerUrl, PlistValue(server.baseUrl()));
        settings.setValue(SettingsKey::CodeKey, PlistValue(""));
        settings.setValue(SettingsKey::WizardDone, PlistValue(true));
        // The settings are complete and saved before LaunchedApp is built, so the app finds its
        // server and a finished wizard from its first moment.
        settings.save();
        launched = std::make_unique<LaunchedApp>();
        shell = launched->shell;
        finger = std::make_unique<kit::Simulator>(shell->window());
        // A fixed time text keeps the wall clock from changing what is drawn between runs.
        frames.setTimeText([] { return std::string("09:41"); });
        settle();
    }
    ~TouredApp()
    {
        // Pending answers and transitions finish while the shell and the server still exist. Only
        // then is the delegate taken away and the members destroyed.
        settle();
        kit::Application::shared().setDelegate(nullptr);
    }
    // Lets every answer and picture arrive and every transition end.
    void settle()
    {
        // One pass is not enough: an answer handled by the run loop can ask for a picture or start
        // a transition, which the next round then waits for. Work that chains on for more than
        // three rounds is not waited for.
        for (int round = 0; round < 3; ++round) {
            DataLoader::loader().waitUntilIdle();
            ImageFetchPool::waitIdle();
            RunLoop::main().runPending();
            finger->settle();
        }
    }
    void selectTab(int tab)
    {
        // Five tabs of 64 points share the 320 point width, and 32 is the middle of the first: tab
        // 4 is tapped at x = 288. The height of 455 falls inside the 49 point bar at the bottom of
        // the 480 point screen.
        finger->tap({ 32.0 + 64 * tab, 455 });
        settle();
    }
    void openDravix()
    {
        // Dravix has no tab of its own and is opened by its text on the fifth one.
        selectTab(4);
        finger->tapText("Dravix");
        settle();
    }

    // The order of the members matters, as they are destroyed from the last to the first: the app
    // goes before the server, and the server before the folder it works in.
    testsupport::TemporaryHome home;
    testsupport::DevServerProcess server;
    std::unique_ptr<LaunchedApp> launched;
    std::shared_ptr<ApplicationShell> shell;
    std::unique_ptr<kit::Simulator> finger;
    render::FrameRenderer frames { { 320, 480 }, 2 };
};

void BM_TabFullRedraw(benchmark::State& state)
{
    TouredApp app;
    int tab = static_cast<int>(state.range(0));
    // Argument 4 stands for the Dravix home, one step beyond the fifth tab itself.
    if (tab == 4)
        app.openDravix();
    else
        app.selectTab(tab);
    for (auto _ : state)
        app.frames.render(*app.shell->window(), RunLoop::main().now());
    // Indexed by the benchmark's argument, so the range registered below must stay within these
    // five names.
    const char* names[] = { "news", "apps", "contacts", "traffic", "dravix" };
    state.SetLabel(names[tab]);
}
BENCHMARK(BM_TabFullRedraw)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The news tab's full redraw beside the render bench's busy screen without its pictures, in turns.
void BM_NewsOverBusyScreen(benchmark::State& state)
{
    TouredApp app;
    app.selectTab(0);
    bench::BusyScreen busy(bench::BusyScreen::Pictures::None, bench::BusyScreen::Window::Aside);
    for (auto _ : state) {
        // The first drawing is the subject and the second the anchor, drawn in 40 turns. That
        // repetition is why the benchmark itself runs a single iteration.
        auto figures = bench::timeSideBySide(
            40, [&] { app.frames.render(*app.shell->window(), RunLoop::main().now()); },
            [&] { busy.frames.render(*busy.window, 0); });
        state.counters["news_ms"] = figures.subjectMs;
        state.counters["busy_ms"] = figures.anchorMs;
        state.counters["news_over_busy"] = figures.ratio();
    }
}
BENCHMARK(BM_NewsOverBusyScreen)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MemoryAfterTourAndFiftyArticles(benchmark::State& state)
{
    for (auto _ : state) {
        TouredApp app;
        double launched = residentMegabytes();
        for (int tab : { 1, 2, 3, 0 })
            app.selectTab(tab);
        app.openDravix();
        app.selectTab(0);
        double toured = residentMegabytes();
        // The first tab holds a navigation controller with the news list at its bottom. The stack
        // is kept as well, to close each article again.
        auto stack = std::dynamic_pointer_cast<kit::NavigationController>(
            app.shell->tabBarController()->viewControllers().at(0));
        auto news = std::dynamic_pointer_cast<NewsViewController>(stack->viewControllers().front());
        const auto& items = news->feed().items();
        // The environment can ask for another number of articles. Text that is no number counts as
        // 0 and opens none.
        int articles = std::getenv("VELTRANE_TOUR_ARTICLES") ? std::atoi(std::getenv("VELTRANE_TOUR_ARTICLES")) : 50;
        for (int article = 0; article < articles && !items.empty(); ++article) {
            // The index wraps around when the feed is shorter than the tour: with 20 items,
            // article 20 opens item 0 again. An empty feed ends the loop before this division.
            news->openItem(items[static_cast<std::size_t>(article) % items.size()]);
            // The article is drawn with its content in place, and the settling after the pop ends
            // that transition before the next article opens.
            app.settle();
            app.frames.render(*app.shell->window(), RunLoop::main().now());
            stack->popViewControllerAnimated(true);
            app.settle();
        }
        double afterArticles = residentMegabytes();
        state.counters["rss_launched_mb"] = launched;
        state.counters["rss_after_tour_mb"] = toured;
        state.counters["rss_after_50_articles_mb"] = afterArticles;
    }
}
BENCHMARK(BM_MemoryAfterTourAndFiftyArticles)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
