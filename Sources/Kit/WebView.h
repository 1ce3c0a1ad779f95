#pragma once

#include "Kit/HtmlLayoutEngine.h"
#include "Kit/ScrollView.h"
#include "Platform/Error.h"
#include "Platform/Timer.h"

#include <memory>
#include <string>

namespace veltrane::kit {

class WebView;

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// Every call is optional.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool shouldStartLoadWithRequest(WebView&, const std::string&, WebViewNavigationType) { return true; }
    virtual void webViewDidStartLoad(WebView&) { }
    virtual void webViewDidFinishLoad(WebView&) { }
    virtual void didFailLoadWithError(WebView&, const Error&) { }
};

// Shows an HTML page in its own scroll view. Loads are asynchronous: the start and the finish (or
// failure) are reported on later run-loop turns. Native views added to the scroll view may sit above
// the page at negative y with a matching top inset. Addresses that are not http(s) go to the
// platform's opener (the dialler for tel:).
class WebView : public View {
public:
    explicit WebView(Rect frame);
    ~WebView() override;
    const char* className() const override { return "WebView"; }

    std::shared_ptr<ScrollView> scrollView() const { return _scrollView; }
    std::weak_ptr<WebViewDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { _delegate = std::move(delegate); }
    bool scalesPageToFit() const { return _scalesPageToFit; }
    // A page wider than the view is shown scaled down to the view's width; otherwise it is shown at
    // its size and scrolls sideways.
    void setScalesPageToFit(bool scales);
    // How much the page is scaled where it is drawn (1 unless fitted).
    double pageScale() const;

    // `originUrl`: where the text came from (a server's article), when that is not `baseUrl`.
    void loadHTMLString(std::string html, std::string baseUrl = "", std::string originUrl = "");
    void loadRequest(std::string url, double timeoutSeconds = 60);
    void reload();

    bool isLoading() const { return _loading; }
    const std::string& html() const { return _html; }
    const std::string& url() const { return _url; }
    // The laid-out page the renderer draws (nothing before the first finished load).
    std::shared_ptr<HtmlDocument> document() const { return _document; }
    Size documentSize() const { return _documentSize; }

    void layoutSubviews() override;
    // A tap on a link asks the delegate and follows it.
    void followLink(const std::string& url);
    // A tap on the page (not a drag, which scrolls) follows the link under the finger, if any.
    void touchesEnded(const Touch& touch) override;

private:
    void begin();
    void finishWithHtml(std::string html, std::string baseUrl, std::string originUrl);
    void fail(const Error& error);
    void relayout();

    std::shared_ptr<ScrollView> _scrollView;
    std::weak_ptr<WebViewDelegate> _delegate;
    bool _scalesPageToFit = false;
    bool _loading = false;
    std::string _html;
    std::string _url;
    std::string _baseUrl;
    std::string _originUrl;
    std::shared_ptr<HtmlDocument> _document;
    Size _documentSize;
    Timer _pending;
    // Lets a network answer that arrives after this view is gone (or after a newer load) be ignored.
    std::shared_ptr<int> _generation = std::make_shared<int>(0);
};

} // namespace veltrane::kit
