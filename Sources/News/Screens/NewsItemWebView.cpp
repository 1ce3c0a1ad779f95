/*
 * Shows an article as an HTML page whose scroll view also carries a native header, placed in a top
 * inset that is exactly as high as the header. The constructor builds the header from the item,
 * while the factory function connects the delegate and starts the load. A spinner covers the time
 * from there until the page reports success or failure.
 */
#include "News/Screens/NewsItemWebView.h"

#include "Core/SettingsStore.h"
#include "Kit/TextMeasurer.h"

#include <algorithm>

namespace veltrane {

NewsItemWebView::NewsItemWebView(kit::Rect frame, PlistDictionary item)
    : kit::WebView(frame)
    , _item(std::move(item))
{
    _scrollView = getScrollViewOfWebView(*this);
    _scrollView->setBounces(false);
    buildHeader();
}

std::shared_ptr<NewsItemWebView> NewsItemWebView::create(kit::Rect frame, PlistDictionary item)
{
    auto view = kit::make<NewsItemWebView>(frame, std::move(item));
    // The delegate is set before the load starts, because its callbacks are what remove the
    // spinner. A view made through the constructor alone has its header but loads no body.
    view->setDelegate(view);
    view->startLoading();
    return view;
}

void NewsItemWebView::buildHeader()
{
    // For a width of 320 and a headline 44 high, the byline runs from y 54 to 84 and the rule ends
    // at 85. The header is then 95 high without a picture; with one, the picture starts at 94 and
    // the header ends with it at 254.
    double width = bounds().width();
    double textWidth = width - 2 * margin;
    _titleLabel = kit::make<kit::Label>();
    _titleLabel->setText(_item.textAt("title"));
    _titleLabel->setTextColor(kit::Color::blackColor());
    _titleLabel->setBackgroundColor(kit::Color::clearColor());
    _titleLabel->setNumberOfLines(0);
    double titleHeight = std::min(
        kit::TextMeasurer::sizeOfText(_titleLabel->text(), _titleLabel->font(), textWidth).height, maximumTextHeight);
    _titleLabel->setFrame({ margin, margin, textWidth, titleHeight });

    _bylineLabel
        = kit::make<kit::Label>(kit::Rect { margin, titleHeight + margin, textWidth - bylineShortening, bylineHeight });
    _bylineLabel->setText(_item.textAt("publisher") + "  " + _item.textAt("date"));
    _bylineLabel->setTextColor(kit::Color::darkGrayColor());
    _bylineLabel->setBackgroundColor(kit::Color::clearColor());
    _bylineLabel->setAdjustsFontSizeToFitWidth(true);
    double bylineBottom = _bylineLabel->frame().maxY();

    _rule = kit::make<kit::ImageView>(kit::Image::named("CellSepLine.png"));
    _rule->setFrame({ margin, bylineBottom, textWidth, 1 });

    double headerHeight = _rule->frame().maxY() + margin;
    std::string photo = _item.textAt("photosPath");
    if (!photo.empty()) {
        // The picture is at most 320 wide and centred: a view 400 wide has 380 for text, so the
        // picture gets 320 and starts at x 40.
        double pictureWidth = std::min(textWidth, maximumPictureWidth);
        _picture = DelayImageView::withUrl(
            photo, { (width - pictureWidth) / 2, bylineBottom + margin, pictureWidth, pictureHeight });
        _picture->setClipsToBounds(true);
        headerHeight = _picture->frame().maxY();
    }

    // The negative y puts the header above the page's origin, so it does not cover the HTML that
    // starts at 0.
    _header = kit::make<kit::View>(kit::Rect { 0, -headerHeight, width, headerHeight });
    _header->setBackgroundColor(kit::Color::whiteColor());
    _header->setAutoresizingMask(kit::FlexibleWidth);
    _header->addSubview(_titleLabel);
    _header->addSubview(_bylineLabel);
    _header->addSubview(_rule);
    if (_picture)
        _header->addSubview(_picture);
    // The inset is read first and only its top replaced, so the other edges keep their values.
    kit::EdgeInsets inset = _scrollView->contentInset();
    inset.top = headerHeight;
    _scrollView->setContentInset(inset);
    _scrollView->addSubview(_header);
    // At offset 0 the view would open on the body with the header scrolled out of sight above it.
    _scrollView->setContentOffset({ 0, -headerHeight });
}

void NewsItemWebView::startLoading()
{
    _indicator = kit::make<kit::ActivityIndicatorView>(kit::ActivityIndicatorStyle::Gray);
    _indicator->setCenter({ bounds().width() / 2, bounds().height() / 2 });
    // Four flexible margins keep the spinner centred when the view is resized.
    _indicator->setAutoresizingMask(
        kit::FlexibleLeftMargin | kit::FlexibleRightMargin | kit::FlexibleTopMargin | kit::FlexibleBottomMargin);
    addSubview(_indicator);
    _indicator->startAnimating();
    // The article came from the management server: its pictures are judged by that host.
    loadHTMLString(_item.textAt("bodys"), "", SettingsStore::shared().string(SettingsKey::ServerUrl).value_or(""));
}

void NewsItemWebView::stopIndicator()
{
    // A second report finds the pointer already empty and does nothing.
    if (!_indicator)
        return;
    _indicator->stopAnimating();
    _indicator->removeFromSuperview();
    _indicator.reset();
}

void NewsItemWebView::webViewDidFinishLoad(kit::WebView&)
{
    stopIndicator();
}

// A failure only removes the spinner; the header stays, and the error is not reported from here.
void NewsItemWebView::didFailLoadWithError(kit::WebView&, const Error&)
{
    stopIndicator();
}

} // namespace veltrane
