#pragma once

#include "Contacts/CompanyDirectoryList.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane {

// Finds persons of a loaded company directory as the user types, on the handset: by name, by full
// pinyin ("wangpingpeng", "wang ping"), by pinyin initials ("wpp"), by a mix ("王pp"), by phone
// digits and by e-mail. Each person's readings are worked out once, when the finder is made.
class DirectoryFinder {
public:
    // How a person matched, best first: the order of the results.
    enum class Match { ExactName, NamePrefix, FullPinyin, Initials, NameContains, PhoneDigits, Email };
    struct Hit {
        std::size_t section = 0;
        std::size_t row = 0;
        Match match = Match::ExactName;
    };

    explicit DirectoryFinder(CompanyDirectoryList directory);

    // Every person the text finds, ranked by how they matched, in directory order within a rank.
    // Blank text finds nobody.
    std::vector<Hit> find(std::string_view text) const;
    // The same as a list of one untitled section, as a server search answers.
    CompanyDirectoryList results(std::string_view text) const;

    // Makes the finder on a worker thread (a whole directory is thousands of persons) and hands it
    // to `completion` on the main run loop.
    static void makeInBackground(
        CompanyDirectoryList directory, std::function<void(std::shared_ptr<const DirectoryFinder>)> completion);
    // Whether a finder is being made or waits to be handed over (scripted runs wait for it).
    static bool isMakingAny();

private:
    struct Character {
        std::string text; // the character as typed (UTF-8, lower case)
        std::vector<std::string> readings; // pinyin of a Han character; the character itself otherwise
    };
    struct Person {
        std::size_t section = 0;
        std::size_t row = 0;
        std::string name; // lower case
        std::vector<Character> characters;
        std::string phoneDigits;
        std::string email; // lower case
    };

    static Person personOf(const PlistDictionary& entry, std::size_t section, std::size_t row);
    static std::optional<Match> matchOf(const Person& person, const std::string& text, const std::string& letters);
    static bool spells(
        const Person& person, std::size_t character, const std::string& letters, std::size_t at, bool initialsToo);

    CompanyDirectoryList _directory;
    std::vector<Person> _persons;
};

} // namespace veltrane
