// Finding colleagues in the loaded directory as one types: names, pinyin, initials, digits, e-mail.
#include "Contacts/DirectoryFinder.h"
#include "Contacts/PinyinReadings.h"

#include "Platform/RunLoop.h"

#include <gtest/gtest.h>

using namespace veltrane;

namespace {

// All three keys are present even when a value is left out; it is then an empty string.
PlistDictionary person(const char* name, const char* phone = "", const char* email = "")
{
    return PlistDictionary { { "name", name }, { "phone", phone }, { "email", email } };
}

// Two sections, as a directory answer holds them.
CompanyDirectoryList directory()
{
    // The first section holds names that overlap: 王平 begins 王平鹏, and 汪 sounds like 王. The second
    // holds surnames with more than one reading and one with ü.
    PlistDictionary sections {
        { "技术部",
            PlistArray { person("王平鹏", "137-0088-1234", "wpp@corp.example"), person("王平", "13900001111"),
                person("汪鹏"), person("Wang Lei", "", "lei.wang@corp.example") } },
        { "行政部",
            PlistArray { person("单田芳"), person("曾志伟"), person("解晓东"), person("吕小明"), person("李四") } },
    };
    // Goes through XML and fromAnswer(), so the finder is tested on a list built the way an answer
    // from the server is.
    std::string body = PlistValue(std::move(sections)).toXml();
    return *CompanyDirectoryList::fromAnswer(body, CompanyDirectoryList::Kind::Directory);
}

// results() gathers its hits in a single section, whichever section they came from, so section 0
// holds all the names in ranked order.
std::vector<std::string> namesFound(const DirectoryFinder& finder, const char* text)
{
    std::vector<std::string> names;
    auto results = finder.results(text);
    for (const auto& name : results.namesIn(0))
        names.push_back(name);
    return names;
}

} // namespace

TEST(PinyinReadings, HanCharactersReadAsTonelessPinyinWithBothReadingsOfHeteronyms)
{
    EXPECT_EQ(PinyinReadings::of(U'王'), (std::vector<std::string> { "wang" }));
    // Only a minimum is asked for, so further readings of these characters do not break the test.
    for (char32_t character : { U'单', U'曾', U'解' })
        EXPECT_GE(PinyinReadings::of(character).size(), 2u);
    // The ü is typed as v. The reading is searched for, not expected at a fixed place in the list.
    auto lv = PinyinReadings::of(U'吕');
    EXPECT_NE(std::find(lv.begin(), lv.end(), "lv"), lv.end());
    // Characters that are not Han have no reading, including one beyond the 16-bit range.
    EXPECT_TRUE(PinyinReadings::of(U'a').empty());
    EXPECT_TRUE(PinyinReadings::of(U'😀').empty());
}

TEST(DirectoryFinder, EachWayOfTypingFindsThePersonsItShould)
{
    DirectoryFinder finder(directory());
    struct Case {
        const char* typed;
        std::vector<std::string> found;
    };
    // The order of the names counts, since whole vectors are compared. "wangp" is the syllable
    // wang and then p, which fits 平 and 鹏 but not Lei. "1370088" matches 137-0088-1234 because the
    // hyphens are ignored. Blank input finds no one instead of everyone.
    const Case cases[] = {
        { "王平鹏", { "王平鹏" } },
        { "王平", { "王平", "王平鹏" } }, // the exact name before the longer one
        { "wangpingpeng", { "王平鹏" } },
        { "wang ping", { "王平鹏", "王平" } },
        { "WangPing", { "王平鹏", "王平" } },
        { "wpp", { "王平鹏" } },
        { "王pp", { "王平鹏" } },
        { "wangp", { "王平鹏", "王平", "汪鹏" } },
        { "wang", { "Wang Lei", "王平鹏", "王平", "汪鹏" } }, // a name that starts so, then pinyin
        { "1370088", { "王平鹏" } },
        { "lei.wang@", { "Wang Lei" } },
        { "shan", { "单田芳" } },
        { "dan", { "单田芳" } },
        { "ceng", { "曾志伟" } },
        { "zzw", { "曾志伟" } },
        { "xie xiao", { "解晓东" } },
        { "jxd", { "解晓东" } },
        { "lv", { "吕小明" } },
        { "平鹏", { "王平鹏" } }, // inside the name
        { "", {} },
        { "   ", {} },
        { "zzzz", {} },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.typed);
        EXPECT_EQ(namesFound(finder, test.typed), test.found);
    }
}

TEST(DirectoryFinder, HitsNameTheirSectionAndRowAndHowTheyMatched)
{
    DirectoryFinder finder(directory());
    // 单田芳 is the first row of the second section, hence section 1 and row 0; both numbers count
    // from zero in the directory, not in the results.
    auto hits = finder.find("单");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].section, 1u);
    EXPECT_EQ(hits[0].row, 0u);
    EXPECT_EQ(hits[0].match, DirectoryFinder::Match::NamePrefix);
    EXPECT_EQ(finder.find("wpp")[0].match, DirectoryFinder::Match::Initials);
    EXPECT_EQ(finder.find("13900001111")[0].match, DirectoryFinder::Match::PhoneDigits);
    // Results keep the whole person, as a server search would give it.
    EXPECT_EQ(finder.results("wpp").person(0, 0), person("王平鹏", "137-0088-1234", "wpp@corp.example"));
}

TEST(DirectoryFinder, IsMadeOffTheMainThreadAndHandedBackOnIt)
{
    // The finder is handed back on the main loop's thread, so this thread has to be bound to it
    // before the work starts.
    RunLoop::main().bindToCurrentThread();
    std::shared_ptr<const DirectoryFinder> made;
    DirectoryFinder::makeInBackground(directory(), [&](std::shared_ptr<const DirectoryFinder> finder) {
        EXPECT_TRUE(RunLoop::main().isCurrentThread());
        made = std::move(finder);
    });
    // The callback can arrive only while the loop runs. It writes to the local variable made,
    // which stays alive during this wait; if nothing arrives in time, the ASSERT below reports it.
    RunLoop::main().runUntil([&] { return made != nullptr; }, 30);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->find("wpp").size(), 1u);
}
