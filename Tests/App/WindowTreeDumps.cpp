/*
 * Drives another process's F12 dumps by counting files: the count before a press is compared with
 * the count after it, and a higher count gives the number of the file to parse.
 */
#include "WindowTreeDumps.h"

#include "ProgramRun.h"

#include <chrono>
#include <thread>

namespace veltrane::testsupport {

WindowTreeDumps::WindowTreeDumps(XInput& input, std::filesystem::path folder)
    : _input(input)
    , _folder(std::move(folder))
{
}

int WindowTreeDumps::written() const
{
    // Counting stops at the first gap: with files 1, 2 and 4 the answer is 2.
    int count = 0;
    while (std::filesystem::exists(_folder / ("view-tree-" + std::to_string(count + 1) + ".json")))
        ++count;
    return count;
}

nlohmann::json WindowTreeDumps::next()
{
    int before = written();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        _input.pressF12();
        // A press gets three seconds to bring a file before the outer loop presses again.
        auto retry = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (written() == before && std::chrono::steady_clock::now() < retry)
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // polling another process's file
        if (int now = written(); now > before) {
            // Written whole and atomically: the newest is complete once it has its name.
            auto text = ProgramRun::readFile(_folder / ("view-tree-" + std::to_string(now) + ".json"));
            // Unreadable text gives a discarded value instead of an exception, and that is no
            // object.
            auto tree = nlohmann::json::parse(text, nullptr, false);
            if (tree.is_object())
                return tree;
        }
    }
    return { { "class", "" }, { "subviews", nlohmann::json::array() } };
}

} // namespace veltrane::testsupport
