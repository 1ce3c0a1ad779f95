/*
 * Searches a company directory held in memory. The constructor turns each entry into a lower-case
 * name, its characters with their readings, the phone digits and the e-mail, so that a search only
 * compares strings. A search normalises the typed text, gives each person the best kind of match
 * that holds, and sorts by that kind. Hits carry section and row, which lead back to the full
 * entry in the finder's own copy of the directory. Making a finder can be moved to a single
 * worker, with the finished one handed over on the main run loop.
 */
#include "Contacts/DirectoryFinder.h"

#include "Contacts/PinyinReadings.h"
#include "Platform/RunLoop.h"
#include "Platform/WorkerPool.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <atomic>
#include <cctype>

namespace veltrane {

namespace {

    // Goes through ICU because names and typed text may hold letters outside ASCII, which a
    // byte-wise conversion would leave alone or damage.
    std::string lowered(std::string_view text)
    {
        std::string lower;
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
            .toLower()
            .toUTF8String(lower);
        return lower;
    }

    // The text a person types for pinyin: no spaces or apostrophes between syllables.
    std::string lettersOf(const std::string& text)
    {
        std::string letters;
        for (char c : text)
            if (c != ' ' && c != '\'')
                letters += c;
        return letters;
    }

    bool startsWith(const std::string& text, std::size_t at, const std::string& prefix)
    {
        // Near the end of the text compare() sees fewer characters than the prefix has and reports
        // a difference. `at` may equal the text's size but not exceed it, or compare() throws;
        // spells() keeps to this by advancing only over what it has matched.
        return text.compare(at, prefix.size(), prefix) == 0;
    }

} // namespace

DirectoryFinder::DirectoryFinder(CompanyDirectoryList directory)
    : _directory(std::move(directory))
{
    // Reads the member, since the parameter has been moved from. Persons are stored in directory
    // order, which the ranking in find() relies on.
    for (std::size_t section = 0; section < _directory.sectionCount(); ++section)
        for (std::size_t row = 0; row < _directory.namesIn(section).size(); ++row)
            _persons.push_back(personOf(_directory.person(section, row), section, row));
}

DirectoryFinder::Person DirectoryFinder::personOf(const PlistDictionary& entry, std::size_t section, std::size_t row)
{
    Person person { section, row, lowered(entry.textAt("name")), {}, {}, lowered(entry.textAt("email")) };
    icu::UnicodeString name = icu::UnicodeString::fromUTF8(person.name);
    // Steps by code point, not by UTF-16 unit, so a rare Han character stored as a surrogate pair
    // is looked up as one character.
    for (int32_t index = 0; index < name.length(); index = name.moveIndex32(index, 1)) {
        UChar32 code = name.char32At(index);
        if (code == ' ' || code == 0x3000 || code == 0xB7)
            continue; // spaces and the middle dot between the parts of a name
        Character character;
        icu::UnicodeString(code).toUTF8String(character.text);
        character.readings = PinyinReadings::of(static_cast<char32_t>(code));
        // A character without pinyin reads as itself, so the readings are never empty and a Latin
        // name is spelled letter by letter.
        if (character.readings.empty())
            character.readings.push_back(character.text);
        person.characters.push_back(std::move(character));
    }
    for (char c : entry.textAt("phone"))
        if (std::isdigit(static_cast<unsigned char>(c)))
            person.phoneDigits += c;
    return person;
}

// Whether `letters` from `at` on is spelled by the person's characters from `character` on: each
// character by itself, by one of its readings, or (with `initialsToo`) by a reading's first letter
// or its initial zh / ch / sh. The last syllable typed may be cut short ("wang pi").
bool DirectoryFinder::spells(
    const Person& person, std::size_t character, const std::string& letters, std::size_t at, bool initialsToo)
{
    // All typed letters are used up, which is enough: the characters after that need no match, so
    // "wang" finds every name starting with that syllable.
    if (at == letters.size())
        return true;
    if (character == person.characters.size())
        return false;
    const Character& here = person.characters[character];
    if (startsWith(letters, at, here.text)
        && spells(person, character + 1, letters, at + here.text.size(), initialsToo))
        return true;
    // A character may have several readings, and a reading that fits here can still fail further
    // on. Each is therefore tried with the whole rest of the name before the next one.
    for (const auto& reading : here.readings) {
        if (startsWith(letters, at, reading)
            && spells(person, character + 1, letters, at + reading.size(), initialsToo))
            return true;
        // The rest of the letters is the beginning of this reading: in "wangpi", after "wang", the
        // rest "pi" begins "ping".
        if (startsWith(reading, 0, letters.substr(at)))
            return true;
        if (!initialsToo)
            continue;
        std::size_t initial
            = reading.size() > 1 && reading[1] == 'h' && std::string("zcs").find(reading[0]) != std::string::npos ? 2
                                                                                                                  : 1;
        // For "zhang" both "z" and "zh" are tried, for "wang" just "w".
        for (std::size_t length = 1; length <= initial; ++length)
            if (startsWith(letters, at, reading.substr(0, length))
                && spells(person, character + 1, letters, at + length, initialsToo))
                return true;
    }
    return false;
}

std::optional<DirectoryFinder::Match> DirectoryFinder::matchOf(
    const Person& person, const std::string& text, const std::string& letters)
{
    // The tests run from the best kind to the weakest and the first that holds decides, so their
    // order must stay that of the Match enum, by whose values find() sorts. A lone "w" already
    // counts as FullPinyin for "wang", being a syllable cut short; "wpp" needs the pass with
    // initials.
    if (person.name == text)
        return Match::ExactName;
    if (startsWith(person.name, 0, text))
        return Match::NamePrefix;
    if (spells(person, 0, letters, 0, false))
        return Match::FullPinyin;
    if (spells(person, 0, letters, 0, true))
        return Match::Initials;
    if (person.name.find(text) != std::string::npos)
        return Match::NameContains;
    bool digits = std::all_of(
        letters.begin(), letters.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    // The letters have lost their spaces, so "138 00" is looked for as "13800" and may match
    // anywhere in the digits.
    if (digits && person.phoneDigits.find(letters) != std::string::npos)
        return Match::PhoneDigits;
    if (!person.email.empty() && person.email.find(text) != std::string::npos)
        return Match::Email;
    return std::nullopt;
}

std::vector<DirectoryFinder::Hit> DirectoryFinder::find(std::string_view typed) const
{
    std::string text = lowered(typed);
    // For blank text the first call returns npos and erases everything; the second then also gets
    // npos, and npos + 1 wraps to 0, which is harmless on the empty string.
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    std::string letters = lettersOf(text);
    std::vector<Hit> hits;
    if (letters.empty())
        return hits;
    for (const auto& person : _persons)
        if (auto match = matchOf(person, text, letters))
            hits.push_back({ person.section, person.row, *match });
    // The sort must be stable: it alone keeps directory order among hits of the same kind.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.match < b.match; });
    return hits;
}

CompanyDirectoryList DirectoryFinder::results(std::string_view text) const
{
    PlistArray persons;
    for (const auto& hit : find(text))
        persons.emplace_back(_directory.person(hit.section, hit.row));
    return CompanyDirectoryList::searchResults(std::move(persons));
}

namespace {
    std::atomic<int> findersInMaking = 0;
}

void DirectoryFinder::makeInBackground(
    CompanyDirectoryList directory, std::function<void(std::shared_ptr<const DirectoryFinder>)> completion)
{
    // Never destroyed: a finder may still be in the making while the process exits.
    static WorkerPool* worker = new WorkerPool(1);
    // Counted before the work is submitted and released only after the completion has run on the
    // main loop, so isMakingAny() has no gap in between.
    ++findersInMaking;
    // Shared, so the closure can be copied without copying the directory, and can move the list
    // out although its captures are const. The task can therefore run only once.
    auto shared = std::make_shared<CompanyDirectoryList>(std::move(directory));
    worker->submit([shared, completion = std::move(completion)] {
        auto finder = std::make_shared<const DirectoryFinder>(std::move(*shared));
        RunLoop::main().post([finder, completion] {
            completion(finder);
            --findersInMaking;
        });
    });
}

bool DirectoryFinder::isMakingAny()
{
    return findersInMaking > 0;
}

} // namespace veltrane
