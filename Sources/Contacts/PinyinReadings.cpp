/*
 * Gives the toneless pinyin readings of one Han character: ICU turns it into accented Latin, then
 * into plain lower case ASCII, and a small table adds second readings. A call to of() turns away
 * other scripts, takes the shared lock, looks in the cache and has made() work out the readings on
 * a miss. One process-wide object holds the lock, both transliterators and the cache, so the ICU
 * objects are created once, at the first Han character asked for.
 */
#include "Contacts/PinyinReadings.h"

#include "Platform/Log.h"

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace veltrane {

namespace {

    // Characters with a second common reading that the transliteration does not give.
    const std::unordered_map<char32_t, std::vector<const char*>>& otherReadings()
    {
        // Built at the first call and only read afterwards. Both readings stand in an entry
        // because either may be the one ICU gives; addOnce() drops the repeat. If ICU gives "dan"
        // for 单, the result is "dan", "shan".
        static const std::unordered_map<char32_t, std::vector<const char*>> readings {
            { U'单', { "shan", "dan" } },
            { U'曾', { "zeng", "ceng" } },
            { U'解', { "xie", "jie" } },
            { U'仇', { "qiu", "chou" } },
            { U'朴', { "piao", "pu" } },
            { U'区', { "ou", "qu" } },
            { U'查', { "zha", "cha" } },
            { U'盖', { "ge", "gai" } },
            { U'尉', { "yu", "wei" } },
            { U'覃', { "qin", "tan" } },
            { U'乐', { "yue", "le" } },
            { U'种', { "chong", "zhong" } },
            { U'召', { "shao", "zhao" } },
            { U'员', { "yun", "yuan" } },
            { U'繁', { "po", "fan" } },
            { U'缪', { "miao", "mou" } },
            { U'翟', { "zhai", "di" } },
            { U'长', { "chang", "zhang" } },
            { U'重', { "chong", "zhong" } },
            { U'行', { "xing", "hang" } },
            { U'会', { "hui", "kuai" } },
            { U'传', { "chuan", "zhuan" } },
            { U'朝', { "chao", "zhao" } },
            { U'都', { "du", "dou" } },
            { U'参', { "can", "shen" } },
            { U'柏', { "bai", "bo" } },
            { U'宿', { "su", "xiu" } },
            { U'石', { "shi", "dan" } },
            { U'万', { "wan", "mo" } },
            { U'秘', { "bi", "mi" } },
            { U'折', { "she", "zhe" } },
            { U'藏', { "zang", "cang" } },
            { U'调', { "diao", "tiao" } },
            { U'强', { "qiang", "jiang" } },
            { U'大', { "da", "dai" } },
            { U'能', { "neng", "nai" } },
        };
        return readings;
    }

    // The lock covers the cache and the use of both transliterators. These are either both set or
    // both null, which lets made() test toLatin alone.
    struct Transliteration {
        std::mutex lock;
        std::unique_ptr<icu::Transliterator> toLatin;
        std::unique_ptr<icu::Transliterator> toAscii;
        // Keyed by code point. A character without readings is kept too, as an empty list, so it
        // is not worked out again.
        std::unordered_map<char32_t, std::vector<std::string>> made;

        Transliteration()
        {
            UErrorCode status = U_ZERO_ERROR;
            toLatin.reset(icu::Transliterator::createInstance("Han-Latin", UTRANS_FORWARD, status));
            // A status of its own: ICU calls do nothing when handed one that already holds a
            // failure.
            UErrorCode asciiStatus = U_ZERO_ERROR;
            toAscii.reset(icu::Transliterator::createInstance("Latin-ASCII; Lower", UTRANS_FORWARD, asciiStatus));
            if (U_FAILURE(status) || U_FAILURE(asciiStatus)) {
                Log::warning("ICU has no Han-to-Latin transliteration: directory search by pinyin is off");
                // One without the other is of no use, so both go. made() then gives the table's
                // readings alone.
                toLatin.reset();
                toAscii.reset();
            }
        }
    };

    // Never destroyed: the finder's worker may still read it while the process exits.
    Transliteration& transliteration()
    {
        static Transliteration* shared = new Transliteration();
        return *shared;
    }

    // Keeps the order of first arrival, so ICU's reading stays ahead of the table's. The empty
    // test matters: an empty string passes the all-letters check in made().
    void addOnce(std::vector<std::string>& readings, std::string reading)
    {
        if (!reading.empty() && std::find(readings.begin(), readings.end(), reading) == readings.end())
            readings.push_back(std::move(reading));
    }

    // The caller holds the shared lock, as the transliterators are used here. The result is not
    // stored; of() does that.
    std::vector<std::string> made(Transliteration& shared, char32_t character)
    {
        std::vector<std::string> readings;
        if (shared.toLatin) {
            icu::UnicodeString text(static_cast<UChar32>(character));
            shared.toLatin->transliterate(text);
            // Copied before the ASCII step, which folds ü to plain u. From "lǚ" the two forms
            // become "lu" and "lv"; without a ü they are equal and the second is dropped.
            icu::UnicodeString withV = text;
            withV.findAndReplace(icu::UnicodeString::fromUTF8("ǖ"), "v")
                .findAndReplace(icu::UnicodeString::fromUTF8("ǘ"), "v")
                .findAndReplace(icu::UnicodeString::fromUTF8("ǚ"), "v")
                .findAndReplace(icu::UnicodeString::fromUTF8("ǜ"), "v")
                .findAndReplace(icu::UnicodeString::fromUTF8("ü"), "v");
            for (icu::UnicodeString* form : { &text, &withV }) {
                shared.toAscii->transliterate(*form);
                std::string reading;
                form->toUTF8String(reading);
                // A character the transliteration does not know comes back unchanged.
                if (std::all_of(reading.begin(), reading.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
                    addOnce(readings, std::move(reading));
            }
        }
        // Outside the ICU branch, so these characters have readings even when the transliterators
        // could not be created.
        if (auto other = otherReadings().find(character); other != otherReadings().end())
            for (const char* reading : other->second)
                addOnce(readings, reading);
        return readings;
    }

} // namespace

bool PinyinReadings::isHan(char32_t character)
{
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(static_cast<UChar32>(character), &status) == USCRIPT_HAN && U_SUCCESS(status);
}

std::vector<std::string> PinyinReadings::of(char32_t character)
{
    // Other characters leave before the lock, so they neither wait, nor create the
    // transliterators, nor fill the cache.
    if (!isHan(character))
        return {};
    auto& shared = transliteration();
    // Held through lookup, making and the copy for the caller, so two threads cannot make the same
    // entry or use a transliterator at once.
    std::lock_guard guard(shared.lock);
    auto known = shared.made.find(character);
    if (known == shared.made.end())
        known = shared.made.emplace(character, made(shared, character)).first;
    return known->second;
}

} // namespace veltrane
