// Property-list parse and write of a 6000-person company directory (about 1 MB of XML), through
// PlistValue and through libplist alone, to keep the wrapper's overhead in sight; and a 6000-record
// list (about 2.7 MB) against Python's plistlib. sideBySide reports the ratios in one run.
#include "Platform/PlistValue.h"

#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace veltrane;

namespace {

const std::string& directoryXml()
{
    static const std::string xml = [] {
        PlistDictionary sections;
        const char* surnames[] = { "王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴" };
        for (int letter = 0; letter < 26; ++letter) {
            PlistArray persons;
            for (int index = 0; index < 6000 / 26 + 1; ++index) {
                int number = letter * 1000 + index;
                persons.push_back(PlistDictionary {
                    { "name", std::string(surnames[number % 10]) + "小" + std::to_string(number) },
                    { "department", "市场部" },
                    { "mobile", "138" + std::to_string(10000000 + number) },
                    { "phone", "010-" + std::to_string(60000000 + number) },
                    { "email", "person" + std::to_string(number) + "@example.com" },
                    { "title", "工程师" },
                });
            }
            sections.set(std::string(1, static_cast<char>('A' + letter)), PlistValue(std::move(persons)));
        }
        return PlistValue(std::move(sections)).toXml();
    }();
    return xml;
}

void parseThroughPlistValue(benchmark::State& state)
{
    const auto& xml = directoryXml();
    for (auto _ : state)
        benchmark::DoNotOptimize(PlistValue::parse(xml));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}

void parseThroughLibplist(benchmark::State& state)
{
    const auto& xml = directoryXml();
    for (auto _ : state) {
        plist_t root = nullptr;
        plist_from_memory(xml.data(), static_cast<uint32_t>(xml.size()), &root);
        benchmark::DoNotOptimize(root);
        plist_free(root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}

void writeThroughPlistValue(benchmark::State& state)
{
    auto value = *PlistValue::parse(directoryXml());
    for (auto _ : state)
        benchmark::DoNotOptimize(value.toXml());
}

void writeThroughLibplist(benchmark::State& state)
{
    const auto& xml = directoryXml();
    plist_t root = nullptr;
    plist_from_memory(xml.data(), static_cast<uint32_t>(xml.size()), &root);
    for (auto _ : state) {
        char* out = nullptr;
        uint32_t length = 0;
        plist_to_xml(root, &out, &length);
        benchmark::DoNotOptimize(out);
        plist_to_xml_free(out);
    }
    plist_free(root);
}

// The document of the comparison with Python: 6000 dictionaries of 8 fields (texts, an integer and
// a date), about 2.7 MB of XML.
const std::string& recordsXml()
{
    static const std::string xml = [] {
        PlistArray records;
        for (int number = 0; number < 6000; ++number) {
            records.push_back(PlistDictionary {
                { "name", "张小" + std::to_string(number) },
                { "department", "市场部 Marketing" },
                { "mobile", "138" + std::to_string(10000000 + number) },
                { "email", "person" + std::to_string(number) + "@example.com" },
                { "title", "Senior Engineer" },
                { "address", "北京市海淀区中关村大街" + std::to_string(number) + "号" },
                { "id", 100000 + number },
                { "modified", PlistDate { 1700000000.0 + number * 60 } },
            });
        }
        return PlistValue(std::move(records)).toXml();
    }();
    return xml;
}

double medianMilliseconds(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double libplistParse(const std::string& xml)
{
    return medianMilliseconds(15, [&] {
        plist_t root = nullptr;
        plist_from_memory(xml.data(), static_cast<uint32_t>(xml.size()), &root);
        benchmark::DoNotOptimize(root);
        plist_free(root);
    });
}

double libplistWrite(const std::string& xml)
{
    plist_t root = nullptr;
    plist_from_memory(xml.data(), static_cast<uint32_t>(xml.size()), &root);
    double median = medianMilliseconds(15, [&] {
        char* out = nullptr;
        uint32_t length = 0;
        plist_to_xml(root, &out, &length);
        benchmark::DoNotOptimize(out);
        plist_to_xml_free(out);
    });
    plist_free(root);
    return median;
}

// Python's plistlib on the same bytes: median parse and write milliseconds, or nothing without python3.
std::optional<std::pair<double, double>> plistlibMilliseconds(const std::string& xml)
{
    auto folder = std::filesystem::temp_directory_path() / ("bench-plist-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "records.xml", std::ios::binary) << xml;
    std::ofstream(folder / "time.py") << R"PY(
import plistlib, statistics, sys, time
data = open(sys.argv[1], "rb").read()
def median(work):
    times = []
    for _ in range(7):
        start = time.perf_counter(); work(); times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)
value = plistlib.loads(data)
print(median(lambda: plistlib.loads(data)), median(lambda: plistlib.dumps(value)))
)PY";
    std::string command = "python3 '" + (folder / "time.py").string() + "' '" + (folder / "records.xml").string() + "'";
    std::optional<std::pair<double, double>> result;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        double parse = 0, write = 0;
        if (std::fscanf(pipe, "%lf %lf", &parse, &write) == 2)
            result = std::make_pair(parse, write);
        ::pclose(pipe);
    }
    std::filesystem::remove_all(folder);
    return result;
}

// Every way timed in one run, with the ratios side by side: PlistValue over libplist alone (lower is
// better) on the directory, and how many times faster than Python's plistlib on the record list.
void sideBySide(benchmark::State& state)
{
    for (auto _ : state) {
        const auto& directory = directoryXml();
        auto directoryValue = *PlistValue::parse(directory);
        double parseOurs = medianMilliseconds(15, [&] { benchmark::DoNotOptimize(PlistValue::parse(directory)); });
        double writeOurs = medianMilliseconds(15, [&] { benchmark::DoNotOptimize(directoryValue.toXml()); });
        double parseRaw = libplistParse(directory), writeRaw = libplistWrite(directory);
        state.counters["parse_ms"] = parseOurs;
        state.counters["parse_libplist_ms"] = parseRaw;
        state.counters["parse_x_libplist"] = parseOurs / parseRaw;
        state.counters["write_ms"] = writeOurs;
        state.counters["write_libplist_ms"] = writeRaw;
        state.counters["write_x_libplist"] = writeOurs / writeRaw;

        const auto& records = recordsXml();
        auto recordsValue = *PlistValue::parse(records);
        double recordsParse = medianMilliseconds(15, [&] { benchmark::DoNotOptimize(PlistValue::parse(records)); });
        double recordsWrite = medianMilliseconds(15, [&] { benchmark::DoNotOptimize(recordsValue.toXml()); });
        state.counters["records_MB"] = records.size() / 1e6;
        state.counters["records_parse_ms"] = recordsParse;
        state.counters["records_write_ms"] = recordsWrite;
        if (auto python = plistlibMilliseconds(records)) {
            state.counters["plistlib_parse_ms"] = python->first;
            state.counters["plistlib_write_ms"] = python->second;
            state.counters["faster_parse_than_plistlib"] = python->first / recordsParse;
            state.counters["faster_write_than_plistlib"] = python->second / recordsWrite;
        }
    }
}

} // namespace

BENCHMARK(sideBySide)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(parseThroughPlistValue)->Unit(benchmark::kMillisecond);
BENCHMARK(parseThroughLibplist)->Unit(benchmark::kMillisecond);
BENCHMARK(writeThroughPlistValue)->Unit(benchmark::kMillisecond);
BENCHMARK(writeThroughLibplist)->Unit(benchmark::kMillisecond);
