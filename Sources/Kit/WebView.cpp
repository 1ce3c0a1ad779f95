/*
 * Loads a page from a web address or an HTML string, lays it out and shows it in a scroll view
 * filling the web view. Both kinds of load start with begin() and on success end in
 * finishWithHtml; a failed request ends in fail(). Their callbacks carry the generation of their
 * load and do nothing once a newer one has begun.
 */
#include "Kit/WebView.h"

#include "Kit/Application.h"
#include "Platform/HttpClient.h"
#include "Platform/RunLoop.h"

#include <algorithm>

namespace veltrane::kit {

namespace {
    bool isWebAddress(const std::string& url)
    {
        // Searching backwards from position 0 can match only at the start, so this is a
        // case-sensitive prefix test.
        return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    }
} // namespace

WebView::WebView(Rect frame)
    : View(frame)
    , _scrollView(std::make_shared<ScrollView>(Rect { { 0, 0 }, frame.size }))
{
    setBackgroundColor(Color::whiteColor());
    _scrollView->setAutoresizingMask(FlexibleSize);
    _scrollView->setAlwaysBounceVertical(true);
    addSubview(_scrollView);
}

WebView::~WebView() = default;

void WebView::begin()
{
    // Makes callbacks of earlier loads stale: if a request went out under generation 4 and this
    // makes it 5, its answer is dropped.
    ++*_generation;
    _pending.cancel();
    _loading = true;
}

void WebView::loadHTMLString(std::string html, std::string baseUrl, std::string originUrl)
{
    begin();
    // An empty _url makes reload() replay the stored HTML instead of requesting an address.
    _url.clear();
    std::weak_ptr<View> weak = weak_from_this();
    auto generation = *_generation;
    _pending = RunLoop::main().schedule(
        0, [weak, generation, html = std::move(html), baseUrl = std::move(baseUrl), originUrl = std::move(originUrl)] {
            auto self = std::static_pointer_cast<WebView>(weak.lock());
            if (!self || *self->_generation != generation)
                return;
            if (auto d = self->_delegate.lock())
                d->webViewDidStartLoad(*self);
            self->finishWithHtml(html, baseUrl, originUrl);
        });
}

void WebView::loadRequest(std::string url, double timeoutSeconds)
{
    // Asked before begin(), so a refused request leaves a load in progress undisturbed.
    if (auto d = _delegate.lock(); d && !d->shouldStartLoadWithRequest(*this, url, WebViewNavigationType::Other))
        return;
    if (!isWebAddress(url)) {
        // tel:, sms: and the like belong to the platform, which offers them to the user.
        Application::shared().openURL(url);
        return;
    }
    begin();
    _url = url;
    std::weak_ptr<View> weak = weak_from_this();
    std::weak_ptr<int> generationHandle = _generation;
    int generation = *_generation;
    // Posted, not timed: the answer is posted after it, so the start is always heard first.
    RunLoop::main().post([weak, generationHandle, generation] {
        auto handle = generationHandle.lock();
        auto self = std::static_pointer_cast<WebView>(weak.lock());
        if (handle && self && *handle == generation)
            if (auto d = self->_delegate.lock())
                d->webViewDidStartLoad(*self);
    });
    HttpRequest request;
    request.url = url;
    request.timeoutSeconds = timeoutSeconds;
    HttpClient::sendAsync(request, [weak, generationHandle, generation, url](const HttpResult& result) {
        auto handle = generationHandle.lock();
        auto self = std::static_pointer_cast<WebView>(weak.lock());
        if (!handle || !self || *handle != generation)
            return;
        if (!result.succeeded()) {
            self->fail(result.error.value_or(Error::system("load failed")));
            return;
        }
        // An answer with an error status counts as a failure: 404 gives an error with domain
        // "HTTP" and code 404, and its body is not shown.
        if (result.response->status >= 400) {
            self->fail(
                Error { "HTTP", result.response->status, "HTTP status " + std::to_string(result.response->status) });
            return;
        }
        self->finishWithHtml(result.response->body, url, url);
    });
}

void WebView::reload()
{
    // _url stays set after a failed request, so reloading tries the same address again.
    if (!_url.empty())
        loadRequest(_url);
    else if (!_html.empty())
        loadHTMLString(_html, _baseUrl, _originUrl);
}

void WebView::finishWithHtml(std::string html, std::string baseUrl, std::string originUrl)
{
    _loading = false;
    _html = std::move(html);
    _baseUrl = std::move(baseUrl);
    _originUrl = std::move(originUrl);
    _document = HtmlLayoutEngine::shared()->createDocument(_html, _baseUrl, _originUrl);
    if (_document) {
        std::weak_ptr<View> weak = weak_from_this();
        // The document held by this view keeps the handler, so a strong pointer here would form a
        // cycle and neither would be freed.
        _document->setSizeChangeHandler([weak] {
            if (auto self = std::static_pointer_cast<WebView>(weak.lock())) {
                self->relayout();
                self->setNeedsDisplay();
            }
        });
    }
    relayout();
    setNeedsDisplay();
    // The delegate may release the last outside reference to this view; this one lasts until the
    // call returns.
    auto keepAlive = weak_from_this().lock();
    if (auto d = _delegate.lock())
        d->webViewDidFinishLoad(*this);
}

void WebView::fail(const Error& error)
{
    // Cleared before the delegate hears of it, so a new load started from the callback keeps its
    // own loading state.
    _loading = false;
    auto keepAlive = weak_from_this().lock();
    if (auto d = _delegate.lock())
        d->didFailLoadWithError(*this, error);
}

void WebView::setScalesPageToFit(bool scales)
{
    if (scales == _scalesPageToFit)
        return;
    _scalesPageToFit = scales;
    relayout();
    setNeedsDisplay();
}

// Shrinks wide pages but never enlarges: a 640-point page in a 320-point frame gives 0.5, a
// 300-point page gives 1. The result stays above zero, which touchesEnded needs for its division.
double WebView::pageScale() const
{
    double width = frame().width();
    if (!_scalesPageToFit || width <= 0 || _documentSize.width <= width)
        return 1;
    return width / _documentSize.width;
}

void WebView::relayout()
{
    if (!_document)
        return;
    // The page may come back wider than asked, and pageScale reads this size, so it is stored
    // first. With fitting on, a 640 by 1000 page in a 320-point frame gets a content size of 320
    // by 500.
    _documentSize = _document->layout(frame().width());
    double scale = pageScale();
    _scrollView->setContentSize(
        { std::max(frame().width(), _documentSize.width * scale), _documentSize.height * scale });
    _scrollView->setNeedsDisplay();
}

void WebView::layoutSubviews()
{
    relayout();
}

void WebView::touchesEnded(const Touch& touch)
{
    if (!_document)
        return;
    // In the page's own points: the scroll offset is in the location, the fit scale is not.
    Point inContent = touch.locationInView(_scrollView.get());
    // At scale 0.5, a touch at (80, 100) in the content looks up the link at (160, 200) in the
    // page.
    double scale = pageScale();
    if (auto link = _document->linkAt({ inContent.x / scale, inContent.y / scale }))
        followLink(*link);
}

void WebView::followLink(const std::string& url)
{
    // A web link that passes here goes on to loadRequest, which asks the delegate again with type
    // Other.
    if (auto d = _delegate.lock(); d && !d->shouldStartLoadWithRequest(*this, url, WebViewNavigationType::LinkClicked))
        return;
    if (isWebAddress(url))
        loadRequest(url);
    else
        Application::shared().openURL(url);
}

} // namespace veltrane::kit
