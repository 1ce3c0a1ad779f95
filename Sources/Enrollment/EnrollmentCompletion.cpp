#include "Enrollment/EnrollmentCompletion.h"

#include "Core/AppDelegate.h"
#include "Core/DataLoader.h"
#include "Core/SettingsStore.h"
#include "Core/TaskHelper.h"
#include "Platform/Log.h"
#include "Platform/Sandbox.h"
#include "Platform/UrlOpener.h"

namespace veltrane {

namespace {

    // The text of dmconfig/<section>/<key>; a number is used as its decimal text. Missing entries
    // are noted and read as the empty text.
    std::string configText(
        const PlistValue* file, const char* section, const char* key, std::vector<std::string>& missing)
    {
        const PlistValue* dmconfig = file ? file->get("dmconfig") : nullptr;
        const PlistValue* part = dmconfig ? dmconfig->get(section) : nullptr;
        const PlistValue* value = part ? part->get(key) : nullptr;
        if (!value || !(value->isString() || value->isInteger() || value->isReal())) {
            missing.push_back(std::string("dmconfig/") + section + "/" + key);
            return {};
        }
        return value->text();
    }

    std::string joined(const std::vector<std::string>& names)
    {
        std::string text;
        for (const auto& name : names)
            text += (text.empty() ? "" : ", ") + name;
        return text;
    }

} // namespace

std::shared_ptr<EnrollmentCompletion> EnrollmentCompletion::installInto(AppDelegate& delegate)
{
    auto completion = std::make_shared<EnrollmentCompletion>();
    auto& hooks = delegate.hooks();
    hooks.configurationTaskStarted = [completion, earlier = hooks.configurationTaskStarted] {
        completion->taskStarted();
        if (earlier)
            earlier();
    };
    hooks.configurationTaskFinished = [completion, earlier = hooks.configurationTaskFinished](const Result& result) {
        completion->taskFinished(result);
        if (earlier)
            earlier(result);
    };
    return completion;
}

void EnrollmentCompletion::taskStarted()
{
    if (_listener.progressShown)
        _listener.progressShown(progressLabel);
}

void EnrollmentCompletion::taskFinished(const Result& result)
{
    if (_listener.progressHidden)
        _listener.progressHidden();
    auto& settings = SettingsStore::shared();
    const auto* error = result.error();
    if (error && TaskHelper::isRefusedJoin(*error)) {
        refuseJoin(error->description);
        return;
    }
    // Whatever else the outcome, the download has run: no activation screen and no new download at
    // later starts; only a new launch address starts another attempt.
    settings.setValue(SettingsKey::CodeKey, PlistValue(""));
    settings.save();
    if (error) {
        reportFailure(error->description, failureMessage);
        return;
    }
    // The download checks the file it leaves; one changed since is still never opened hostless.
    auto file = PlistValue::readFile(Sandbox::documentsDirectory() / TaskHelper::otaInfoFileName);
    if (!TaskHelper::hasUsableEnrollmentHost(file ? &*file : nullptr)) {
        refuseJoin(TaskHelper::noEnrollmentHostMessage);
        return;
    }
    auto address = enrollmentAddress();
    if (!address.missing.empty())
        Log::warning("enrollment address built without " + joined(address.missing) + "; opening it anyway");
    bool opened = UrlOpener::shared()->open(address.url);
    if (_listener.enrollmentOpened)
        _listener.enrollmentOpened(address.url, opened);
    // The server address is there now: what the first screens asked before it existed comes now.
    if (_listener.joinCompleted)
        _listener.joinCompleted();
}

void EnrollmentCompletion::refuseJoin(const std::string& reason)
{
    // Nothing of a join the server turned down stays: the handset is as it was before it joined,
    // so the activation screen comes back for another code.
    auto& settings = SettingsStore::shared();
    settings.setValue(SettingsKey::CodeKey, std::nullopt);
    settings.setValue(SettingsKey::ServerUrl, std::nullopt);
    settings.save();
    reportFailure(reason, refusedMessage(reason));
    if (_listener.joinRefused)
        _listener.joinRefused();
}

void EnrollmentCompletion::reportFailure(const std::string& reason, const std::string& message)
{
    Log::warning("configuration download failed: " + reason);
    if (_listener.joinFailed)
        _listener.joinFailed(reason);
    if (_listener.failureShown)
        _listener.failureShown(message, failureOverlaySeconds);
}

std::string EnrollmentCompletion::refusedMessage(const std::string& reason)
{
    return reason + refusedAdvice;
}

EnrollmentCompletion::EnrollmentAddress EnrollmentCompletion::enrollmentAddress()
{
    auto file = PlistValue::readFile(Sandbox::documentsDirectory() / TaskHelper::otaInfoFileName);
    return enrollmentAddressFrom(file ? &*file : nullptr);
}

EnrollmentCompletion::EnrollmentAddress EnrollmentCompletion::enrollmentAddressFrom(const PlistValue* file)
{
    EnrollmentAddress address;
    // With no file at all, naming its missing keys one by one would say nothing more.
    std::vector<std::string> missingKeys;
    std::string host = configText(file, "dmserver", "address", missingKeys);
    std::string port = configText(file, "dmserver", "port", missingKeys);
    std::string code = configText(file, "activationCode", "code", missingKeys);
    if (file)
        address.missing = std::move(missingKeys);
    else
        address.missing.push_back(TaskHelper::otaInfoFileName);
    address.url = DataLoader::getEnrollOTAUrl(host, port, code);
    return address;
}

} // namespace veltrane
