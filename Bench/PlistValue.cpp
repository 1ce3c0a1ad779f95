// Property-list parse and write of a 6000-person company directory (about 1 MB of XML), through
// PlistValue and through libplist alone, to keep the wrapper's overhead in sight.
#include "Platform/PlistValue.h"

#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <cstdlib>
#include <string>

using namespace veltrane;

namespace {

const std::string& directoryXml()
{
    static const std::string xml = [] {
        PlistDictionary sections;
        const char* surnames[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴"};
        for (int letter = 0; letter < 26; ++letter) {
            PlistArray persons;
            for (int index = 0; index < 6000 / 26 + 1; ++index) {
                int number = letter * 1000 + index;
                persons.push_back(PlistDictionary{
                    {"name", std::string(surnames[number % 10]) + "小" + std::to_string(number)},
                    {"department", "市场部"},
                    {"mobile", "138" + std::to_string(10000000 + number)},
                    {"phone", "010-" + std::to_string(60000000 + number)},
                    {"email", "person" + std::to_string(number) + "@example.com"},
                    {"title", "工程师"},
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

} // namespace

BENCHMARK(parseThroughPlistValue)->Unit(benchmark::kMillisecond);
BENCHMARK(parseThroughLibplist)->Unit(benchmark::kMillisecond);
BENCHMARK(writeThroughPlistValue)->Unit(benchmark::kMillisecond);
BENCHMARK(writeThroughLibplist)->Unit(benchmark::kMillisecond);
