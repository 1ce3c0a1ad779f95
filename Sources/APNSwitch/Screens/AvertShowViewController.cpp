/*
 * Builds a transparent web view as the controller's whole view, loads the advert page into it when
 * an address can be formed, and starts a repeating flip and fade. loadView must run before
 * viewDidLoad, which uses the web view it creates.
 */
#include "APNSwitch/Screens/AvertShowViewController.h"

#include "Core/SettingsStore.h"
#include "Kit/Animation.h"

namespace veltrane {

std::optional<std::string> AvertShowViewController::advertAddress()
{
    auto& settings = SettingsStore::shared();
    auto server = settings.string(advertServerKey);
    // An empty setting counts as absent, here and for the fallback.
    if (!server || server->empty())
        server = settings.string(SettingsKey::ServerUrl);
    if (!server || server->empty())
        return std::nullopt;
    std::string base = *server;
    // The path starts with its own slash, so trailing ones are dropped: a base ending in two
    // slashes loses both and the result has just one at the join.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + advertPath;
}

void AvertShowViewController::loadView()
{
    _avertWebView = std::make_shared<kit::WebView>(webFrame);
    _avertWebView->setOpaque(false);
    _avertWebView->setBackgroundColor(kit::Color::clearColor());
    _avertWebView->scrollView()->setBackgroundColor(kit::Color::clearColor());
    _avertWebView->setScalesPageToFit(true);
    setView(_avertWebView);
}

void AvertShowViewController::viewDidLoad()
{
    if (auto address = advertAddress())
        _avertWebView->loadRequest(*address, loadTimeout);
    pulse();
}

void AvertShowViewController::pulse()
{
    // Alpha drops to 0 at once, outside any animation, so the transition below has a transparent
    // start to fade up from.
    kit::Animation::performWithoutAnimation([&] { _avertWebView->setAlpha(0); });
    kit::AnimationOptions options;
    options.name = pulseName;
    options.duration = pulseDuration;
    options.curve = kit::AnimationCurve::Linear;
    options.repeatCount = pulseRepeatCount;
    options.autoreverses = true;
    kit::Animation::transition(
        *_avertWebView, kit::Transition::FlipFromRight, options, [&] { _avertWebView->setAlpha(1); });
}

} // namespace veltrane
