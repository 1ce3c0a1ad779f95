// veltrane-cli directory: the company directory as its screen asks for it, the whole list or a
// search by name, printed one person a line under the section title.
#include "Cli/CliContext.h"
#include "Cli/CliReport.h"

#include "Contacts/CompanyDirectoryList.h"
#include "Contacts/DirectoryFinder.h"
#include "Core/DataLoader.h"
#include "Core/SettingsStore.h"
#include "Core/TaskHelper.h"
#include "Platform/HttpClient.h"

#include <iostream>
#include <memory>

namespace veltrane::cli {

namespace {

    // Every person of the list: section title → the persons' dictionaries, in the answer's order;
    // a search's one untitled section is the array of its persons.
    PlistValue listAsPlist(const CompanyDirectoryList& list, CompanyDirectoryList::Kind kind)
    {
        PlistDictionary sections;
        for (std::size_t section = 0; section < list.sectionCount(); ++section) {
            PlistArray persons;
            for (std::size_t row = 0; row < list.namesIn(section).size(); ++row)
                persons.emplace_back(list.person(section, row));
            if (kind == CompanyDirectoryList::Kind::Search)
                return PlistValue(std::move(persons));
            sections.set(list.titles()[section], PlistValue(std::move(persons)));
        }
        if (kind == CompanyDirectoryList::Kind::Search)
            return PlistValue(PlistArray {});
        return PlistValue(std::move(sections));
    }

    struct DirectoryOptions {
        std::string name;
        std::string find;
        bool plist = false;
    };

    int printDirectory(const DirectoryOptions& options)
    {
        const std::string& name = options.name;
        const bool asPlist = options.plist;
        if (!SettingsStore::shared().exists())
            return CliReport::error(std::string(TaskHelper::noServerMessage));
        auto url = name.empty() ? DataLoader::getCompanyDirectoryUrl() : DataLoader::getCompanyDirectorySearchUrl(name);
        if (!url)
            return CliReport::error(std::string(TaskHelper::noServerMessage));
        // The screen reads any answer, whatever its status, and only a transport failure is one.
        auto answer = HttpClient::get(*url, TaskHelper::requestTimeoutSeconds());
        if (!answer.succeeded())
            return CliReport::error(answer.error->description);
        auto kind = name.empty() ? CompanyDirectoryList::Kind::Directory : CompanyDirectoryList::Kind::Search;
        auto list = CompanyDirectoryList::fromAnswer(answer.response->body, kind);
        if (!list)
            return CliReport::noAnswer("服务器错误: the answer is not a directory property list");
        // --find: the whole directory searched here, as typing in the screen's search bar does.
        if (!options.find.empty()) {
            list = DirectoryFinder(std::move(*list)).results(options.find);
            kind = CompanyDirectoryList::Kind::Search;
        }
        if (asPlist) {
            CliReport::printPlist(listAsPlist(*list, kind));
            return ExitSuccess;
        }
        for (std::size_t section = 0; section < list->sectionCount(); ++section)
            for (const auto& person : list->namesIn(section))
                std::cout << (kind == CompanyDirectoryList::Kind::Search ? "" : list->titles()[section] + "\t")
                          << person << "\n";
        return ExitSuccess;
    }

} // namespace

void registerDirectoryCommands(CLI::App& app, CliContext& context)
{
    auto options = std::make_shared<DirectoryOptions>();
    auto* directory = app.add_subcommand("directory",
        "the company directory (one line per person: section and name), or the persons a search by NAME finds");
    auto* nameOption
        = directory->add_option("NAME", options->name, "a name the server searches for (default: the whole directory)");
    directory
        ->add_option("--find", options->find,
            "search the whole directory here, as typing in the search bar does: name, pinyin (\"wangping\", "
            "\"wp\", \"王p\"), phone digits or e-mail, best matches first")
        ->excludes(nameOption);
    CliReport::addPlistFlag(directory, options->plist);
    directory->callback(context.run([options] { return printDirectory(*options); }));
}

} // namespace veltrane::cli
