// Commands of the application catalogue: its lists and installing an application.
#include "Cli/CliContext.h"
#include "Cli/CliReport.h"
#include "Cli/TaskWaiter.h"

#include "Apps/AppCatalog.h"
#include "Apps/AppCatalogModel.h"
#include "Apps/AppInstaller.h"
#include "Apps/AppListModel.h"
#include "Core/DataLoader.h"
#include "Platform/RecordingUrlOpener.h"
#include "Platform/UrlOpener.h"

#include <iostream>
#include <memory>

namespace veltrane::cli {

namespace {

    // Fetches the catalogue into the loader, as the all-applications list does; 0 when it arrived.
    int fetchCatalogue(AppListModel& list)
    {
        // Turns the asynchronous request into a blocking call: the request reports to the waiter,
        // and waitForFinish() holds this function until then.
        auto waiter = TaskWaiter::make();
        auto& loader = DataLoader::loader();
        list.refresh(loader, waiter);
        if (!waiter->waitForFinish())
            return CliReport::error("the catalogue request did not end");
        const Result& result = waiter->result();
        // The list is given the result before it is checked, failed or not, so it gets to see the
        // end of the request it started.
        list.taskFinished(result, loader.appsDictionary().get());
        // A failed request gives exit code 1, while an answer that is not a dictionary gives 3
        // below; scripts can tell the two apart.
        if (const auto* error = result.error())
            return CliReport::error(error->description);
        if (!result.isDictionary())
            return CliReport::noAnswer("the server sent no catalogue (a property list of a dictionary)");
        return ExitSuccess;
    }

    // A catalogue's categories with the number of applications in each.
    PlistArray catalogueRows(const char* mainKey)
    {
        AppCatalogModel catalogue(mainKey);
        // Reads what the loader currently holds, so the catalogue must have been fetched or kept
        // beforehand.
        catalogue.reload(DataLoader::loader().appsDictionary().get());
        PlistArray rows;
        for (std::size_t row = 0; row < catalogue.rowCount(); ++row)
            rows.push_back(PlistDictionary { { "title", catalogue.titleAt(row) },
                { "count", static_cast<unsigned long long>(catalogue.countAt(row)) } });
        return rows;
    }

    // For scripts: the all-applications list and the featured ones as the server sent them, and
    // both catalogues' categories.
    void printAppsPlist(const AppListModel& list)
    {
        // The carrier and company rows carry titles and counts, whereas `applications` and `focus`
        // carry the entries themselves.
        CliReport::printPlist(PlistValue(PlistDictionary { { "title", list.title() }, { "applications", list.items() },
            { "carrierCategories", catalogueRows(AppCatalog::carrierKey) },
            { "companyCategories", catalogueRows(AppCatalog::companyKey) }, { "focus", list.focusItems() } }));
    }

    void printCatalogue(const char* title, const char* mainKey)
    {
        AppCatalogModel catalogue(mainKey);
        catalogue.reload(DataLoader::loader().appsDictionary().get());
        std::cout << title << "\n";
        // Rows are indented by two spaces under their title, with a tab before the count.
        for (std::size_t row = 0; row < catalogue.rowCount(); ++row)
            std::cout << "  " << catalogue.titleAt(row) << "\t" << catalogue.countAt(row) << "\n";
    }

    int showApps(bool cached, bool asPlist)
    {
        auto list = AppListModel::allApplications();
        if (cached) {
            // The catalogue kept from the last one received, which the loader took up when it was made.
            auto catalogue = DataLoader::loader().appsDictionary();
            // Exit code 3: with `--cached` the server is not asked, so there is nothing to fall
            // back on.
            if (!catalogue)
                return CliReport::noAnswer("no catalogue kept yet (a fetch of the catalogue keeps it)");
            // fetchCatalogue() updates the list through taskFinished(); without a request the list
            // has to be built here.
            list.rebuild(catalogue.get());
        } else if (int failure = fetchCatalogue(list)) {
            // Already reported on stderr by fetchCatalogue(); a return of 0 skips this branch and
            // goes on to print.
            return failure;
        }
        if (asPlist) {
            printAppsPlist(list);
            return ExitSuccess;
        }
        // Each heading line holds a title and a count, and the entries follow indented.
        std::cout << list.title() << "\t" << list.items().size() << "\n";
        for (const auto& application : list.items())
            std::cout << "  " << application.textAt("name") << "\t" << application.textAt("description") << "\n";
        printCatalogue(AppCatalog::carrierTitle, AppCatalog::carrierKey);
        printCatalogue(AppCatalog::companyTitle, AppCatalog::companyKey);
        std::cout << "focus\t" << list.focusItems().size() << "\n";
        for (const auto& application : list.focusItems())
            std::cout << "  " << application.textAt("name") << "\n";
        return ExitSuccess;
    }

    // Mandatory applications are installable from their category lists, so every category is searched.
    std::optional<PlistValue> findApplication(const std::string& name)
    {
        auto catalogue = DataLoader::loader().appsDictionary();
        if (!catalogue)
            return std::nullopt;
        // Carrier categories are searched before company ones and the featured applications last.
        // Names are compared exactly and the first match wins, so a name found in several places
        // gives the carrier entry.
        for (const char* mainKey : { AppCatalog::carrierKey, AppCatalog::companyKey }) {
            const auto* part = AppCatalog::part(*catalogue, mainKey);
            for (const auto& key : AppCatalog::categoryKeys(part))
                for (const auto& application : AppCatalog::categoryApplications(part, key))
                    if (application.textAt("name") == name)
                        return application;
        }
        for (const auto& application : AppCatalog::focusApplications(*catalogue))
            if (application.textAt("name") == name)
                return application;
        // An empty result covers both a catalogue that is not there and a name that is not in it.
        return std::nullopt;
    }

    int installApp(const std::string& name, bool noBrowser)
    {
        // Replaced before AppInstaller runs, so that the address is handed to the recording
        // opener.
        if (noBrowser)
            UrlOpener::setShared(std::make_shared<RecordingUrlOpener>());
        auto list = AppListModel::allApplications();
        // Installing fetches the catalogue anew and does not rely on a kept one; a failed fetch
        // ends the command with its own exit code.
        if (int failure = fetchCatalogue(list))
            return failure;
        auto application = findApplication(name);
        if (!application)
            return CliReport::noAnswer("no application named " + name + " in the catalogue");
        // The address is part of the message, so the user can still see it when opening fails.
        if (!AppInstaller::install(*application))
            return CliReport::error("the install address was not opened: " + application->textAt("address"));
        std::cout << application->textAt("address") << "\n";
        return ExitSuccess;
    }

} // namespace

void registerAppsCommands(CLI::App& app, CliContext& context)
{
    // Shared pointers, because the parser and the callbacks use these values after this function
    // has returned; the callbacks' copies keep them alive.
    auto cached = std::make_shared<bool>(false);
    auto asPlist = std::make_shared<bool>(false);
    auto* apps = app.add_subcommand("apps", "fetch the application catalogue and print its lists");
    apps->add_flag("--cached", *cached, "print the catalogue kept from the last one received, without the server");
    CliReport::addPlistFlag(apps, *asPlist);
    // The context is captured by reference and must outlive the parse.
    apps->callback([&context, apps, cached, asPlist] {
        // This callback also runs for `apps install`. Without the test the lists would be fetched
        // and printed as well, and the exit code of the installation could be replaced.
        if (apps->get_subcommands().empty())
            context.exitCode = showApps(*cached, *asPlist);
    });

    auto name = std::make_shared<std::string>();
    auto noBrowser = std::make_shared<bool>(false);
    auto* install = apps->add_subcommand("install", "open an application's install address");
    install->add_option("NAME", *name)->required();
    install->add_flag("--no-browser", *noBrowser, "print the address without opening it");
    // The pointers are read when the callback runs, by which time the parser has filled them in.
    install->callback(context.run([name, noBrowser] { return installApp(*name, *noBrowser); }));
}

} // namespace veltrane::cli
