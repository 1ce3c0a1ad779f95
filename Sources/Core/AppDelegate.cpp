/*
 * Runs the start-up order, takes launch addresses and turns platform callbacks into loader
 * requests, reaching the screens through hooks that may be unset. An address goes from
 * handleOpenURL, which checks scheme and server and may ask the user, to takeAddress, which stores
 * server and code and queues the configuration task. That task reports back through taskStarted
 * and taskFinished, which pass it on to the hooks. Hooks have to be set before
 * didFinishLaunchingWithOptions, since a missing one is skipped there and not called later.
 */
#include "Core/AppDelegate.h"

#include "Core/DataLoader.h"
#include "Core/SettingsStore.h"
#include "Platform/HttpClient.h"
#include "Platform/Log.h"

#include <cctype>
#include <cstdio>

namespace veltrane {

namespace {

    // The defaults double as the answer for text that does not parse: empty strings, and port 0
    // for no usable port.
    struct AddressParts {
        std::string scheme;
        std::string host;
        int port = 0;
    };

    // Scheme, host and port of an absolute address; the path and the query do not matter here.
    AddressParts splitAddress(const std::string& url)
    {
        AddressParts parts;
        auto colon = url.find(':');
        if (colon == std::string::npos)
            return parts;
        parts.scheme = url.substr(0, colon);
        // compare stops at the end of a short text, so "zefa:" is a plain mismatch here and
        // returns the scheme alone.
        if (url.compare(colon, 3, "://") != 0)
            return parts;
        auto authorityStart = colon + 3;
        auto authorityEnd = url.find_first_of("/?#", authorityStart);
        std::string authority = url.substr(
            authorityStart, authorityEnd == std::string::npos ? std::string::npos : authorityEnd - authorityStart);
        // The last "@" ends the user part: "u@host:8443" leaves "host:8443". This comes before the
        // port search because a user part may hold colons too.
        if (auto at = authority.rfind('@'); at != std::string::npos)
            authority = authority.substr(at + 1);
        auto portColon = authority.rfind(':');
        bool bracketed = !authority.empty() && authority.front() == '[';
        // A bracketed IPv6 host has colons of its own, so the last colon starts a port only when
        // it follows the "]": "[::1]:8080" gives port 8080, "[::1]" gives none. The brackets stay
        // in the host.
        if (portColon != std::string::npos && (!bracketed || portColon > authority.find(']'))) {
            std::string portText = authority.substr(portColon + 1);
            authority = authority.substr(0, portColon);
            // At most five digits reach std::stoi, so it cannot overflow or throw. Empty, longer
            // or non-digit text gives port 0, and is cut off the host all the same.
            bool digits = !portText.empty() && portText.size() <= 5;
            for (char digit : portText)
                digits = digits && std::isdigit(static_cast<unsigned char>(digit));
            parts.port = digits ? std::stoi(portText) : 0;
        }
        parts.host = authority;
        return parts;
    }

} // namespace

std::shared_ptr<AppDelegate> AppDelegate::shared()
{
    // Held by a shared_ptr because weak_from_this, used for the consent answer and the
    // configuration task, would otherwise yield an empty pointer.
    static std::shared_ptr<AppDelegate> instance = std::make_shared<AppDelegate>();
    return instance;
}

bool AppDelegate::didFinishLaunchingWithOptions(const std::optional<std::string>& launchUrl)
{
    // The window is made first, as both branches below may need to show something on it: a consent
    // question or the activation screen.
    if (_hooks.createWindowAndShell)
        _hooks.createWindowAndShell();
    if (launchUrl)
        handleOpenURL(*launchUrl);
    else if (!SettingsStore::shared().value(SettingsKey::CodeKey) && _hooks.showActivationScreen)
        _hooks.showActivationScreen();
    if (_hooks.registerForRemoteNotifications)
        _hooks.registerForRemoteNotifications(remoteNotificationTypes);
    return true;
}

std::string AppDelegate::serverUrlForAddress(const std::string& url)
{
    auto parts = splitAddress(url);
    if (parts.port != 0)
        return "http://" + parts.host + ":" + std::to_string(parts.port);
    return "http://" + parts.host;
}

bool AppDelegate::handleOpenURL(const std::string& url, AddressSource source)
{
    if (splitAddress(url).scheme != "zefa")
        return false;
    auto& settings = SettingsStore::shared();
    auto currentServer = settings.string(SettingsKey::ServerUrl);
    // Joined takes both a server and a code. It also guards the *currentServer below, which is
    // read only when joined is true.
    bool joined = currentServer && settings.value(SettingsKey::CodeKey).has_value();
    std::string newServer = serverUrlForAddress(url);
    if (source == AddressSource::Outside && joined && *currentServer != newServer) {
        // A web page must not silently move a joined device to another management server.
        if (!_hooks.confirmServerSwitch) {
            Log::warning("refused a launch address for another server: " + newServer);
            return false;
        }
        std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
        // The answer may come after this method has returned, so the callback keeps its own copy
        // of the address and a weak pointer. A refusal, or a delegate that is gone, leaves the
        // settings untouched.
        _hooks.confirmServerSwitch(newServer, [weakSelf, url](bool accepted) {
            if (auto self = weakSelf.lock(); self && accepted)
                self->takeAddress(url);
        });
        // True means the address was taken up; the switch itself still waits for the answer.
        return true;
    }
    takeAddress(url);
    return true;
}

void AppDelegate::takeAddress(const std::string& url)
{
    auto params = parseUrlParams(url);
    auto& settings = SettingsStore::shared();
    settings.setValue(SettingsKey::ServerUrl, PlistValue(serverUrlForAddress(url)));
    std::optional<PlistValue> code;
    if (params)
        if (auto found = params->find("code"); found != params->end())
            code = PlistValue(found->second);
    settings.setValue(SettingsKey::CodeKey, code);
    // Both values are stored before the task is queued, because getCompanyConfigUrl and
    // getOTAFileUrl read them from the settings. An absent or empty code queues no task.
    settings.save();
    if (code && !code->string().empty())
        DataLoader::loader().getConfigFiles(weak_from_this());
}

std::optional<std::map<std::string, std::string>> AppDelegate::parseUrlParams(const std::string& text)
{
    auto question = text.find('?');
    if (question == std::string::npos)
        return std::nullopt;
    std::map<std::string, std::string> params;
    std::string query = text.substr(question + 1);
    std::size_t start = 0;
    // "<=" lets a query ending in "&" run one last round with an empty pair, which is skipped;
    // substr accepts a start equal to the size.
    while (start <= query.size()) {
        auto end = query.find('&', start);
        std::string pair = query.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Only the first "=" splits, so "code=a=b" gives "a=b" for "code".
        if (auto equals = pair.find('='); !pair.empty() && equals != std::string::npos)
            params[pair.substr(0, equals)] = pair.substr(equals + 1);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return params;
}

void AppDelegate::applicationDidBecomeActive()
{
    // No delegate is passed: the finished task announces itself through
    // notificationListNotification.
    DataLoader::loader().getNotificationList({});
}

void AppDelegate::applicationDidEnterBackground()
{
    if (_hooks.passDidEnterBackgroundToFirstViewController)
        _hooks.passDidEnterBackgroundToFirstViewController();
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<std::uint8_t>& token)
{
    postDeviceToken(token);
}

void AppDelegate::didReceiveRemoteNotification()
{
    DataLoader::loader().getNotificationList({});
    if (_hooks.setApplicationIconBadgeNumber)
        _hooks.setApplicationIconBadgeNumber(0);
}

std::string AppDelegate::deviceTokenDescription(const std::vector<std::uint8_t>& token)
{
    std::string text = "<";
    // Room for two hex digits and the closing NUL that snprintf writes.
    char hex[3];
    for (std::size_t index = 0; index < token.size(); ++index) {
        // A space goes before bytes 4, 8 and so on, not before the first: 01 02 03 04 ab becomes
        // "<01020304 ab>".
        if (index > 0 && index % 4 == 0)
            text += ' ';
        std::snprintf(hex, sizeof hex, "%02x", token[index]);
        text += hex;
    }
    return text + ">";
}

void AppDelegate::postDeviceToken(const std::vector<std::uint8_t>& token)
{
    auto url = DataLoader::getNotificationListUrl();
    if (!url)
        return; // not joined: nothing to tell
    // The outcome is ignored: nothing is shown and nothing is retried.
    HttpClient::sendAsync(HttpRequest { "POST", *url, deviceTokenDescription(token), 30, {} }, nullptr);
}

std::shared_ptr<kit::NavigationController> AppDelegate::getCurrentNavigationController()
{
    return _hooks.getCurrentNavigationController ? _hooks.getCurrentNavigationController() : nullptr;
}

void AppDelegate::taskStarted(int type)
{
    if (type == TaskTypeConfigFiles && _hooks.configurationTaskStarted)
        _hooks.configurationTaskStarted();
}

void AppDelegate::taskFinished(int type, const Result& result)
{
    if (type == TaskTypeConfigFiles && _hooks.configurationTaskFinished)
        _hooks.configurationTaskFinished(result);
}

} // namespace veltrane
