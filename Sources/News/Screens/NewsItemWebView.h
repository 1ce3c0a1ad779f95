#pragma once

#include "Kit/ActivityIndicatorView.h"
#include "Kit/ImageView.h"
#include "Kit/Label.h"
#include "Kit/WebView.h"
#include "Platform/PlistValue.h"
#include "Widgets/DelayImageView.h"

#include <memory>

namespace veltrane {

// One article: a native header (headline, "publisher  date", a rule and the lead picture) sitting
// above the HTML body inside the page's own scroll view, so both scroll as one.
class NewsItemWebView : public kit::WebView, public kit::WebViewDelegate {
public:
    NewsItemWebView(kit::Rect frame, PlistDictionary item);
    // Builds the view, makes it its own delegate and starts loading the body.
    static std::shared_ptr<NewsItemWebView> create(kit::Rect frame, PlistDictionary item);
    const char* className() const override { return "NewsItemWebView"; }

    static std::shared_ptr<kit::ScrollView> getScrollViewOfWebView(const kit::WebView& web) { return web.scrollView(); }

    const PlistDictionary& item() const { return _item; }
    const std::shared_ptr<kit::View>& headerView() const { return _header; }
    const std::shared_ptr<kit::Label>& titleLabel() const { return _titleLabel; }
    const std::shared_ptr<kit::Label>& bylineLabel() const { return _bylineLabel; }
    const std::shared_ptr<kit::ImageView>& rule() const { return _rule; }
    // Nothing for an article without a lead picture.
    const std::shared_ptr<DelayImageView>& picture() const { return _picture; }
    // The spinner while the body loads; nothing once it has loaded or failed.
    const std::shared_ptr<kit::ActivityIndicatorView>& indicator() const { return _indicator; }

    void webViewDidFinishLoad(kit::WebView& web) override;
    void didFailLoadWithError(kit::WebView& web, const Error& error) override;

    static constexpr double margin = 10;
    static constexpr double bylineHeight = 30;
    static constexpr double bylineShortening = 60;
    static constexpr double maximumTextHeight = 1000;
    static constexpr double maximumPictureWidth = 320;
    static constexpr double pictureHeight = 160;

private:
    void buildHeader();
    void startLoading();
    void stopIndicator();

    PlistDictionary _item;
    std::shared_ptr<kit::ScrollView> _scrollView;
    std::shared_ptr<kit::View> _header;
    std::shared_ptr<kit::Label> _titleLabel;
    std::shared_ptr<kit::Label> _bylineLabel;
    std::shared_ptr<kit::ImageView> _rule;
    std::shared_ptr<DelayImageView> _picture;
    std::shared_ptr<kit::ActivityIndicatorView> _indicator;
};

} // namespace veltrane
