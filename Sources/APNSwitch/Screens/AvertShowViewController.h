#pragma once

#include "Kit/ViewController.h"
#include "Kit/WebView.h"

#include <memory>
#include <optional>
#include <string>

namespace veltrane {

// The advert strip near the bottom of the APN home: a transparent web view showing the advert
// server's page, fading in and out. Without a network (or an advert server) it stays transparent
// and goes on pulsing.
class AvertShowViewController : public kit::ViewController {
public:
    static inline const kit::Rect webFrame { 0.1, 352, 325, 50 };
    static constexpr const char* advertPath = "/pages/Ad/getAd.do";
    static constexpr double loadTimeout = 3;
    static constexpr const char* pulseName = "movement";
    static constexpr double pulseDuration = 2;
    static constexpr double pulseRepeatCount = 50;
    // The settings entry naming the advert server; the management server's address when absent.
    static constexpr const char* advertServerKey = "AdvertServerUrl";

    // The advert page's address, or nothing when neither server is known.
    static std::optional<std::string> advertAddress();

    void loadView() override;
    void viewDidLoad() override;

    std::shared_ptr<kit::WebView> avertWebView() const { return _avertWebView; }

private:
    void pulse();

    std::shared_ptr<kit::WebView> _avertWebView;
};

} // namespace veltrane
