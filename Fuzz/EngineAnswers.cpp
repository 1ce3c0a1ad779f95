// Server answers as the engines read them: a body parsed as a property list, then used as a news
// page (both modes), a catalogue (all lists, both catalogues, every category, installs), a
// notification list and detail, and an enrollment file. The first line of the input is also
// tried as a "Cert" address with the rest as a typed code.
#include "Apps/AppCatalogModel.h"
#include "Apps/AppInstaller.h"
#include "Apps/AppListModel.h"
#include "Enrollment/ActivationModel.h"
#include "Enrollment/EnrollmentCompletion.h"
#include "News/NewsFeedModel.h"
#include "Notifications/NotificationDetailModel.h"
#include "Notifications/NotificationFeed.h"
#include "Platform/RecordingUrlOpener.h"
#include "Platform/Sandbox.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

using namespace veltrane;

namespace {

DataLoader& quietLoader()
{
    static DataLoader loader(DataLoader::Startup::Quiet);
    return loader;
}

void asNewsPage(const Result& result)
{
    NewsFeedModel feed(quietLoader());
    feed.pageFinished(false, result);
    feed.pageFinished(true, result);
    (void)feed.focusItemAt(0);
}

void asCatalogue(const PlistDictionary& catalogue)
{
    auto list = AppListModel::allApplications();
    list.rebuild(&catalogue);
    for (const char* mainKey : { "carrier", "company" }) {
        AppCatalogModel model(mainKey);
        model.reload(&catalogue);
        for (std::size_t row = 0; row < model.rowCount(); ++row) {
            (void)model.titleAt(row);
            (void)model.iconAt(row);
            auto category = model.categoryListAt(row);
            for (const auto& application : category.items())
                AppInstaller::install(application);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Installs are only recorded; the read state is read from (and never written to) a scratch home.
    Sandbox::setHome(std::filesystem::temp_directory_path() / "veltrane-fuzz-engine-answers");
    UrlOpener::setShared(std::make_shared<RecordingUrlOpener>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view body(reinterpret_cast<const char*>(data), size);
    auto newline = body.find('\n');
    std::string cert(body.substr(0, newline));
    std::string code(newline == std::string_view::npos ? std::string_view() : body.substr(newline + 1));
    (void)ActivationModel::isAcceptableCode(code);
    (void)ActivationModel::launchAddressFor(cert, code);

    auto parsed = PlistValue::parse(body);
    if (!parsed)
        return 0;
    asNewsPage(Result::fromPlist(*parsed));
    (void)EnrollmentCompletion::enrollmentAddressFrom(&*parsed);
    if (const auto* catalogue = parsed->dictionaryIf())
        asCatalogue(*catalogue);
    if (const auto* list = parsed->arrayIf())
        (void)NotificationFeed::unreadCount(list);
    NotificationDetailModel detail(quietLoader(), PlistValue("1"));
    detail.taskFinished(Result::fromPlist(*parsed));
    (void)detail.newsItem();
    (void)detail.surveyUrl();
    return 0;
}
