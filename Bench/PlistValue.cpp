// Property-list parse and write of a 6000-person company directory (about 1 MB of XML), through
// PlistValue (libxml2's reader building our values, our writer) and through libplist alone (writing a tree it already
// holds, and building that tree from plain structs first as a program without our layer would), to keep the wrapper's
// overhead in sight; and a 6000-record list (about 2.7 MB) against Python's plistlib. sideBySide reports the ratios in
// one run; bigAnswer the peak memory and the time of reading a 70 MB answer.
#include "Platform/PlistValue.h"
#include "SideBySide.h"

#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iconv.h>
#include <malloc.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace veltrane;
using bench::medianMilliseconds;

namespace {

// The directory as a program without our layer would hold it: plain structs, one list per section.
struct DirectoryPerson {
    std::string name, department, mobile, phone, email, title;
};
struct DirectorySection {
    std::string title;
    std::vector<DirectoryPerson> persons;
};

const std::vector<DirectorySection>& directorySections()
{
    static const std::vector<DirectorySection> sections = [] {
        std::vector<DirectorySection> made;
        const char* surnames[] = { "王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴" };
        for (int letter = 0; letter < 26; ++letter) {
            auto& section = made.emplace_back();
            section.title = std::string(1, static_cast<char>('A' + letter));
            for (int index = 0; index < 6000 / 26 + 1; ++index) {
                int number = letter * 1000 + index;
                section.persons.push_back({ std::string(surnames[number % 10]) + "小" + std::to_string(number),
                    "市场部", "138" + std::to_string(10000000 + number), "010-" + std::to_string(60000000 + number),
                    "person" + std::to_string(number) + "@example.com", "工程师" });
            }
        }
        return made;
    }();
    return sections;
}

const std::string& directoryXml()
{
    static const std::string xml = [] {
        PlistDictionary sections;
        for (const auto& section : directorySections()) {
            PlistArray persons;
            for (const auto& person : section.persons)
                persons.push_back(PlistDictionary {
                    { "name", person.name },
                    { "department", person.department },
                    { "mobile", person.mobile },
                    { "phone", person.phone },
                    { "email", person.email },
                    { "title", person.title },
                });
            sections.set(section.title, PlistValue(std::move(persons)));
        }
        return PlistValue(std::move(sections)).toXml();
    }();
    return xml;
}

// libplist's XML of a tree it then frees; the text kept only when asked (the timed runs drop it).
std::string writeAndFree(plist_t root, bool keepText)
{
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &out, &length);
    benchmark::DoNotOptimize(out);
    std::string xml;
    if (keepText)
        xml.assign(out ? out : "", length);
    plist_to_xml_free(out);
    plist_free(root);
    return xml;
}

// What a program using libplist alone does to write the directory: its node tree built from the
// structs, written, freed (the text is kept only when asked, to check it matches ours). The
// like-for-like measure of our write, which builds the same tree from our values.
std::string libplistWriteFromStructs(const std::vector<DirectorySection>& sections, bool keepText = false)
{
    plist_t root = plist_new_dict();
    for (const auto& section : sections) {
        plist_t persons = plist_new_array();
        for (const auto& person : section.persons) {
            plist_t entry = plist_new_dict();
            plist_dict_set_item(entry, "name", plist_new_string(person.name.c_str()));
            plist_dict_set_item(entry, "department", plist_new_string(person.department.c_str()));
            plist_dict_set_item(entry, "mobile", plist_new_string(person.mobile.c_str()));
            plist_dict_set_item(entry, "phone", plist_new_string(person.phone.c_str()));
            plist_dict_set_item(entry, "email", plist_new_string(person.email.c_str()));
            plist_dict_set_item(entry, "title", plist_new_string(person.title.c_str()));
            plist_array_append_item(persons, entry);
        }
        plist_dict_set_item(root, section.title.c_str(), persons);
    }
    return writeAndFree(root, keepText);
}

// What a program using libplist alone does to read the directory: parse into libplist's tree, copy
// every person's fields out into the structs, free the tree. The like-for-like measure of our
// parse, which makes our values from the same tree.
std::vector<DirectorySection> libplistParseToStructs(const std::string& xml)
{
    std::vector<DirectorySection> sections;
    plist_t root = nullptr;
    plist_from_memory(xml.data(), static_cast<uint32_t>(xml.size()), &root);
    auto text = [](plist_t entry, const char* key) {
        std::string value;
        if (plist_t node = plist_dict_get_item(entry, key); node && plist_get_node_type(node) == PLIST_STRING) {
            char* chars = nullptr;
            plist_get_string_val(node, &chars);
            value = chars ? chars : "";
            std::free(chars);
        }
        return value;
    };
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(root, &iterator);
    for (;;) {
        char* key = nullptr;
        plist_t persons = nullptr;
        plist_dict_next_item(root, iterator, &key, &persons);
        if (!persons)
            break;
        auto& section = sections.emplace_back();
        section.title = key;
        std::free(key);
        for (uint32_t index = 0; index < plist_array_get_size(persons); ++index) {
            plist_t entry = plist_array_get_item(persons, index);
            section.persons.push_back({ text(entry, "name"), text(entry, "department"), text(entry, "mobile"),
                text(entry, "phone"), text(entry, "email"), text(entry, "title") });
        }
    }
    std::free(iterator);
    plist_free(root);
    return sections;
}

// The record list as plain structs, and libplist alone writing it: what a program without our
// layer could at best do against plistlib on the same document.
struct Record {
    std::string name, department, mobile, email, title, address;
    int64_t id;
    double modified;
};

std::vector<Record> recordStructs()
{
    std::vector<Record> records;
    for (int number = 0; number < 6000; ++number)
        records.push_back({ "张小" + std::to_string(number), "市场部 Marketing",
            "138" + std::to_string(10000000 + number), "person" + std::to_string(number) + "@example.com",
            "Senior Engineer", "北京市海淀区中关村大街" + std::to_string(number) + "号", 100000 + number,
            1700000000.0 + number * 60 });
    return records;
}

void libplistWriteRecords(const std::vector<Record>& records)
{
    plist_t root = plist_new_array();
    for (const auto& record : records) {
        plist_t entry = plist_new_dict();
        plist_dict_set_item(entry, "name", plist_new_string(record.name.c_str()));
        plist_dict_set_item(entry, "department", plist_new_string(record.department.c_str()));
        plist_dict_set_item(entry, "mobile", plist_new_string(record.mobile.c_str()));
        plist_dict_set_item(entry, "email", plist_new_string(record.email.c_str()));
        plist_dict_set_item(entry, "title", plist_new_string(record.title.c_str()));
        plist_dict_set_item(entry, "address", plist_new_string(record.address.c_str()));
        plist_dict_set_item(entry, "id", plist_new_uint(static_cast<uint64_t>(record.id)));
        // libplist's dates count from 2001-01-01.
        double sinceReference = record.modified - 978307200.0;
        auto seconds = static_cast<int32_t>(sinceReference);
        plist_dict_set_item(entry, "modified", plist_new_date(seconds, 0));
        plist_array_append_item(root, entry);
    }
    writeAndFree(root, false);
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

void writeThroughLibplistFromStructs(benchmark::State& state)
{
    const auto& sections = directorySections();
    for (auto _ : state)
        benchmark::DoNotOptimize(libplistWriteFromStructs(sections));
}

// The document of the comparison with Python: 6000 dictionaries of 8 fields (texts, an integer and
// a date), about 2.7 MB of XML.
// `count` records; with a note of `noteLength` characters each when it is not zero.
std::string recordListXml(int count, std::size_t noteLength)
{
    PlistArray records;
    for (int number = 0; number < count; ++number) {
        PlistDictionary record {
            { "name", "张小" + std::to_string(number) },
            { "department", "市场部 Marketing" },
            { "mobile", "138" + std::to_string(10000000 + number) },
            { "email", "person" + std::to_string(number) + "@example.com" },
            { "title", "Senior Engineer" },
            { "address", "北京市海淀区中关村大街" + std::to_string(number) + "号" },
            { "id", 100000 + number },
            { "modified", PlistDate { 1700000000.0 + number * 60 } },
        };
        if (noteLength > 0)
            record.append("note", PlistValue(std::string(noteLength, 'n') + std::to_string(number)));
        records.push_back(PlistValue(std::move(record)));
    }
    return PlistValue(std::move(records)).toXml();
}

const std::string& recordsXml()
{
    static const std::string xml = recordListXml(6000, 0);
    return xml;
}

// The XML in UTF-16 (little-endian, with its mark), declared so.
std::string asUtf16(std::string xml)
{
    xml.replace(xml.find("UTF-8"), 5, "UTF-16");
    iconv_t converter = ::iconv_open("UTF-16LE", "UTF-8");
    std::string out(xml.size() * 2 + 2, '\0');
    char* in = xml.data();
    std::size_t inLeft = xml.size(), outLeft = out.size() - 2;
    char* at = out.data() + 2;
    ::iconv(converter, &in, &inLeft, &at, &outLeft);
    ::iconv_close(converter);
    out.resize(out.size() - outLeft);
    out[0] = '\xFF';
    out[1] = '\xFE';
    return out;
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

// Python's plistlib on the same bytes: median parse and write milliseconds (the write left out, as
// zero, when `parseOnly`), or nothing without python3.
std::optional<std::pair<double, double>> plistlibMilliseconds(const std::string& xml, bool parseOnly = false)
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
print(median(lambda: plistlib.loads(data)), 0 if len(sys.argv) > 2 else median(lambda: plistlib.dumps(value)))
)PY";
    std::string command = "python3 '" + (folder / "time.py").string() + "' '" + (folder / "records.xml").string() + "'"
        + (parseOnly ? " parse" : "");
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
        // The same directory as another server might send it: UTF-16 with its mark.
        const auto utf16 = asUtf16(directory);
        if (!PlistValue::parse(utf16)) {
            state.SkipWithError("the UTF-16 directory did not read");
            return;
        }
        double parseUtf16 = medianMilliseconds(15, [&] { benchmark::DoNotOptimize(PlistValue::parse(utf16)); });
        state.counters["parse_utf16_ms"] = parseUtf16;
        state.counters["parse_utf16_x_utf8"] = parseUtf16 / parseOurs;
        state.counters["parse_ms"] = parseOurs;
        state.counters["parse_libplist_ms"] = parseRaw;
        state.counters["parse_x_libplist"] = parseOurs / parseRaw;
        state.counters["write_ms"] = writeOurs;
        state.counters["write_libplist_ms"] = writeRaw;
        state.counters["write_x_libplist"] = writeOurs / writeRaw;
        // Like for like: libplist alone building its tree from plain structs, writing and freeing it.
        const auto& sections = directorySections();
        if (libplistWriteFromStructs(sections, true) != directory) {
            state.SkipWithError("libplist alone wrote a different directory");
            return;
        }
        double writeFromStructs
            = medianMilliseconds(15, [&] { benchmark::DoNotOptimize(libplistWriteFromStructs(sections)); });
        state.counters["write_libplist_tree_ms"] = writeFromStructs;
        state.counters["write_x_libplist_tree"] = writeOurs / writeFromStructs;
        double parseToStructs
            = medianMilliseconds(15, [&] { benchmark::DoNotOptimize(libplistParseToStructs(directory)); });
        state.counters["parse_libplist_tree_ms"] = parseToStructs;
        state.counters["parse_x_libplist_tree"] = parseOurs / parseToStructs;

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
            // The ceiling on libplist: how much faster than plistlib libplist alone writes the list.
            auto structs = recordStructs();
            double libplistAlone = medianMilliseconds(15, [&] { libplistWriteRecords(structs); });
            state.counters["records_write_libplist_tree_ms"] = libplistAlone;
            state.counters["libplist_alone_faster_write_than_plistlib"] = python->second / libplistAlone;
        }
    }
}

// The process's resident set now and at its peak since the last reset, in bytes, from /proc.
struct ResidentSet {
    double now = 0;
    double peak = 0;
};

ResidentSet residentSet()
{
    ResidentSet set;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            set.now = std::stod(line.substr(6)) * 1024;
        else if (line.rfind("VmHWM:", 0) == 0)
            set.peak = std::stod(line.substr(6)) * 1024;
    }
    return set;
}

// Starts the peak of the resident set afresh from where it is now.
void resetPeakResidentSet()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A large answer, 100,000 records (about 70 MB): the peak memory its read takes, the document
// itself included, over the document's size; and its time over plistlib's.
void bigAnswer(benchmark::State& state)
{
    for (auto _ : state) {
        const auto document = recordListXml(100000, 250);
        ::malloc_trim(0);
        resetPeakResidentSet();
        const double before = residentSet().now;
        auto value = PlistValue::parse(document);
        const auto after = residentSet();
        const double peak = after.peak;
        state.counters["big_answer_tree_MB"] = (after.now - before) / 1e6;
        if (!value) {
            state.SkipWithError("the large answer did not read");
            return;
        }
        value.reset();
        ::malloc_trim(0);
        const double size = static_cast<double>(document.size());
        state.counters["big_answer_MB"] = size / 1e6;
        state.counters["big_answer_peak_MB"] = (peak - before + size) / 1e6;
        state.counters["big_answer_rss_over_size"] = (peak - before + size) / size;
        double parse = medianMilliseconds(5, [&] { benchmark::DoNotOptimize(PlistValue::parse(document)); });
        state.counters["big_answer_parse_ms"] = parse;
        if (auto python = plistlibMilliseconds(document, true)) {
            state.counters["big_answer_plistlib_ms"] = python->first;
            state.counters["big_answer_over_plistlib"] = parse / python->first;
        }
    }
}

} // namespace

BENCHMARK(sideBySide)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(bigAnswer)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(parseThroughPlistValue)->Unit(benchmark::kMillisecond);
BENCHMARK(parseThroughLibplist)->Unit(benchmark::kMillisecond);
BENCHMARK(writeThroughPlistValue)->Unit(benchmark::kMillisecond);
BENCHMARK(writeThroughLibplist)->Unit(benchmark::kMillisecond);
BENCHMARK(writeThroughLibplistFromStructs)->Unit(benchmark::kMillisecond);
