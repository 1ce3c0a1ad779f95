// Finding colleagues as one types in a 6000-person directory. The anchor is the least any search
// of the same list must do: one substring scan of every name, in the same run. find_frames is the
// share of a 60 Hz frame one keystroke's search takes (under 1 is the aim).
#include "Contacts/DirectoryFinder.h"

#include "SideBySide.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace veltrane;

namespace {

CompanyDirectoryList directory()
{
    const char* surnames[] = { "王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴", "单", "曾", "解" };
    const char* given[] = { "平", "鹏", "伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰" };
    PlistDictionary sections;
    for (int letter = 0; letter < 26; ++letter) {
        PlistArray persons;
        // 6000 / 26 is 230, and one more gives 231 persons a letter. A to Y take 5775 of them, so
        // the second condition stops Z at 225 and the total is exactly 6000.
        for (int index = 0; index < 6000 / 26 + 1 && letter * 231 + index < 6000; ++index) {
            int number = letter * 231 + index;
            // The number alone picks the name, so every run searches the same list. Number 100
            // takes surname 9 and given names 10 and 6: 吴军静.
            std::string name = std::string(surnames[number % 13]) + given[number % 15] + given[(number / 15) % 15];
            // The last four digits run from 1000 to 6999, so no two phones are equal. All begin
            // with 1370088, which is also one of the typed texts.
            persons.push_back(
                PlistDictionary { { "name", name }, { "phone", "1370088" + std::to_string(1000 + number) },
                    { "email", "person" + std::to_string(number) + "@corp.example" } });
        }
        sections.set(std::string(1, static_cast<char>('A' + letter)), PlistValue(std::move(persons)));
    }
    return *CompanyDirectoryList::fromAnswer(
        PlistValue(std::move(sections)).toXml(), CompanyDirectoryList::Kind::Directory);
}

void findAsYouType(benchmark::State& state)
{
    const CompanyDirectoryList list = directory();
    const std::vector<std::string> typed = { "w", "wang", "wpp", "王p", "zhang wei", "1370088", "shan" };
    for (auto _ : state) {
        // Building the finder is timed apart. The one used below is built once, outside the timed
        // searches, so find_ms leaves that cost out.
        double make = bench::medianMilliseconds(3, [&] { benchmark::DoNotOptimize(DirectoryFinder(list)); });
        DirectoryFinder finder(list);
        double find = 0, scan = 0;
        for (const auto& text : typed) {
            auto times = bench::timeSideBySide(
                9, [&] { benchmark::DoNotOptimize(finder.results(text)); },
                [&] {
                    // The sum is handed to DoNotOptimize so that the compiler cannot drop the
                    // scan. For "1370088" it reads every name and finds nothing, as names hold no
                    // digits.
                    std::size_t found = 0;
                    for (std::size_t section = 0; section < list.sectionCount(); ++section)
                        for (const auto& name : list.namesIn(section))
                            found += name.find(text) != std::string::npos;
                    benchmark::DoNotOptimize(found);
                });
            find += times.subjectMs;
            scan += times.anchorMs;
        }
        find /= static_cast<double>(typed.size());
        scan /= static_cast<double>(typed.size());
        state.counters["make_ms"] = make;
        state.counters["find_ms"] = find;
        state.counters["scan_ms"] = scan;
        state.counters["find_x_scan"] = find / scan;
        // A frame at 60 Hz lasts 16.67 ms, so a mean search of 4 ms gives 0.24.
        state.counters["find_frames"] = find / (1000.0 / 60.0);
    }
}
BENCHMARK(findAsYouType)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
