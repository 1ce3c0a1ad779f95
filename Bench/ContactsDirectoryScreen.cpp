// The company directory screen with a 6000-person answer: the first frame after the answer arrives
// (parse, sections, table reload, first draw at scale 2), and a jump through the section index
// (scroll, the rows that come into view, a draw).
#include "Contacts/Screens/CompanyContactsViewController.h"
#include "Core/SettingsStore.h"
#include "Kit/Animation.h"
#include "Kit/NavigationController.h"
#include "Kit/Screen.h"
#include "Kit/Window.h"
#include "Platform/Clock.h"
#include "Platform/PlistValue.h"
#include "Platform/RunLoop.h"
#include "Render/FrameRenderer.h"
#include "Render/RenderSetup.h"
#include "Support/TemporaryHome.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

using namespace veltrane;

// A directory like the dev server's: 6000 persons in 23 lettered sections, names of two or three
// characters, a phone, an e-mail address and a department each.
std::string directoryAnswer()
{
    // Surnames and titles are parallel lists: position s gives a section both its surname and its
    // letters. Their length must equal the constant sections, and the titles must differ from each
    // other because they become dictionary keys.
    const char* surnames[] = { "王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴", "徐", "孙", "胡", "朱", "高",
        "林", "何", "郭", "马", "罗", "梁", "宋", "郑" };
    const char* titles[] = { "W", "L", "Z", "LI", "C", "Y", "ZH", "H", "ZO", "WU", "X", "S", "HU", "ZU", "G", "LN",
        "HE", "GU", "M", "LO", "LA", "SO", "ZE" };
    const char* given[] = { "伟", "芳", "娜", "敏", "静", "磊", "洋", "勇", "艳", "杰", "军", "涛" };
    constexpr int sections = 23;
    PlistDictionary root;
    for (int s = 0; s < sections; ++s) {
        PlistArray persons;
        // Deals the persons out in steps of 23, so section 0 gets 0, 23, 46 and so on. As 6000 is
        // 23 × 260 + 20, the first 20 sections have 261 persons and the last three 260.
        for (int i = s; i < 6000; i += sections) {
            char phone[16], email[48];
            // The largest product, 5999 × 7919, is about 47.5 million. It fits an int and stays
            // below the modulus, so every number is different. Person 1 gets 13500007919, eleven
            // digits that fit the buffer.
            std::snprintf(phone, sizeof phone, "135%08d", i * 7919 % 100000000);
            std::snprintf(email, sizeof email, "staff%04d@demo.veltrane.cn", i);
            // Every third person gets a single given character. Person 3 is 刘敏, while person 4
            // takes given[4] and given[1] and becomes 陈静芳.
            std::string name = std::string(surnames[s]) + given[i % 12] + (i % 3 ? given[(i / 3) % 12] : "");
            persons.push_back(PlistValue(PlistDictionary { { "name", name }, { "phone", std::string(phone) },
                { "email", std::string(email) }, { "department", "研发部" } }));
        }
        root.set(titles[s], PlistValue(std::move(persons)));
    }
    // The answer is kept as XML text, so each delivery to the screen includes the parsing.
    return PlistValue(std::move(root)).toXml();
}

struct DirectoryScreen {
    DirectoryScreen()
    {
        render::RenderSetup::install();
        RunLoop::main().bindToCurrentThread();
        // With the virtual clock in place before the window is shown, time moves only when advance
        // is called.
        RunLoop::main().setClock(clock);
        // Without animations a draw after a jump shows the end position and not a step on the way.
        kit::Animation::setAnimationsEnabled(false);
        // A settings file without a server: the screen makes no request and shows no message.
        SettingsStore::shared().resetForTesting();
        SettingsStore::shared().setValue("WizardDone", PlistValue(true));
        SettingsStore::shared().save();
        directory = std::make_shared<CompanyContactsViewController>();
        navigation = std::make_shared<kit::NavigationController>(directory);
        window = std::make_shared<kit::Window>(kit::Screen::main().bounds());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        // Work queued by showing the window runs before the layout. The first draw below then
        // takes the one-time costs of drawing out of the benchmarks.
        RunLoop::main().advance(1);
        window->layoutIfNeeded();
        frames.setTimeText([] { return std::string("09:41"); });
        frames.render(*window, 0);
    }
    // Declared first, so the temporary home exists before the constructor's body writes the
    // settings.
    testsupport::TemporaryHome home;
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::string answer = directoryAnswer();
    std::shared_ptr<CompanyContactsViewController> directory;
    std::shared_ptr<kit::NavigationController> navigation;
    std::shared_ptr<kit::Window> window;
    render::FrameRenderer frames { { 320, 480 }, 2 };
};

// Both benchmarks share one screen, built by whichever runs first. It is never deleted, so no part
// of the kit is torn down while the process exits.
DirectoryScreen& screen()
{
    static DirectoryScreen* shared = new DirectoryScreen();
    return *shared;
}

void BM_DirectoryFirstFrameAfterAnswer(benchmark::State& state)
{
    DirectoryScreen& s = screen();
    for (auto _ : state) {
        // The same answer is received again in every iteration. Layout has to follow before the
        // draw, so that the frame shows the reloaded rows.
        s.directory->receiveAnswer(s.answer);
        s.window->layoutIfNeeded();
        s.frames.render(*s.window, 0);
    }
    state.counters["answerBytes"] = static_cast<double>(s.answer.size());
    state.counters["sections"] = static_cast<double>(s.directory->list().sectionCount());
}
BENCHMARK(BM_DirectoryFirstFrameAfterAnswer)->Unit(benchmark::kMillisecond);

void BM_DirectoryIndexJump(benchmark::State& state)
{
    DirectoryScreen& s = screen();
    // Delivered here too, so this benchmark does not depend on the other one having run. The
    // section count read below must be above zero for the modulo.
    s.directory->receiveAnswer(s.answer);
    s.window->layoutIfNeeded();
    auto table = s.directory->tableView();
    int sections = static_cast<int>(s.directory->list().sectionCount());
    int index = 0;
    for (auto _ : state) {
        // A step of 7 shares no factor with 23, so the jumps go 7, 14, 21, 5, 12 and reach every
        // section before one repeats. Each iteration thus has rows to bring into view.
        index = (index + 7) % sections;
        table->selectSectionIndex(index);
        s.window->layoutIfNeeded();
        s.frames.render(*s.window, 0);
    }
    state.counters["visibleCells"] = static_cast<double>(table->visibleCells().size());
}
BENCHMARK(BM_DirectoryIndexJump)->Unit(benchmark::kMillisecond);

} // namespace
