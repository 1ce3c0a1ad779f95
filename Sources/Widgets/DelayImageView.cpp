#include "Widgets/DelayImageView.h"

#include "Platform/HttpClient.h"
#include "Platform/RunLoop.h"
#include "Widgets/ImageCache.h"
#include "Widgets/PressShade.h"

namespace veltrane {

DelayImageView::DelayImageView(kit::Rect frame)
    : kit::ImageView(frame)
    , _overlay(PressShade::make(frame.size))
{
    setContentMode(kit::ContentMode::ScaleAspectFill);
    addSubview(_overlay);
}

std::shared_ptr<DelayImageView> DelayImageView::withUrl(std::optional<std::string> url, kit::Rect frame)
{
    auto view = kit::make<DelayImageView>(frame);
    view->setUrl(std::move(url));
    return view;
}

std::string DelayImageView::cachePath() const
{
    return _url ? ImageCache::pathForUrl(*_url) : std::string();
}

void DelayImageView::setUrl(std::optional<std::string> url)
{
    ++_generation;
    _url.reset();
    _force = false;
    setImage({});
    // A fetch still running for the previous URL must not leave its indicator behind.
    stopAnimating();
    if (!url)
        return;
    _url = std::move(url);
    if (auto cached = ImageCache::read(cachePath())) {
        setImage(kit::Image::fromBytes(*cached));
        return;
    }
    startAnimating();
    startDownloading();
}

void DelayImageView::startDownloading()
{
    ImageFetchPool::submit(
        [fetch = Fetch { *_url, cachePath(), _generation, weak_from_this() }] { downloading(fetch); });
}

void DelayImageView::downloading(Fetch fetch)
{
    std::optional<std::string> bytes = ImageCache::read(fetch.path);
    bool fetchFailed = false;
    if (!bytes) {
        HttpResult result = HttpClient::get(ImageCache::escapeUrl(fetch.url), ImageFetchPool::fetchTimeoutSeconds);
        if (result.response) {
            // Whatever the server answered is what gets cached, as downloaded.
            bytes = std::move(result.response->body);
            ImageCache::write(fetch.path, *bytes);
        } else {
            fetchFailed = true;
        }
    }
    // Posting rather than waiting: a worker must never hang on a main loop that has stopped.
    RunLoop::main().post([fetch, bytes = std::move(bytes), fetchFailed] {
        if (auto view = std::static_pointer_cast<DelayImageView>(fetch.view.lock()))
            view->downloaded(fetch.generation, bytes, fetchFailed);
    });
}

void DelayImageView::downloaded(unsigned generation, const std::optional<std::string>& bytes, bool fetchFailed)
{
    if (generation != _generation)
        return;
    if (fetchFailed)
        setBackgroundColor(kit::Color::lightGrayColor());
    kit::Image picture = bytes ? kit::Image::fromBytes(*bytes) : kit::Image();
    setImage(picture);
    if (picture.isEmpty() && !_force) {
        _force = true;
        startDownloading();
        return;
    }
    stopAnimating();
}

void DelayImageView::startAnimating()
{
    stopAnimating();
    _activityView = kit::make<kit::ActivityIndicatorView>(kit::ActivityIndicatorStyle::Gray);
    _activityView->setCenter({ frame().width() / 2, frame().height() / 2 });
    _activityView->setAutoresizingMask(
        kit::FlexibleLeftMargin | kit::FlexibleRightMargin | kit::FlexibleTopMargin | kit::FlexibleBottomMargin);
    addSubview(_activityView);
    _activityView->startAnimating();
}

void DelayImageView::stopAnimating()
{
    if (!_activityView)
        return;
    _activityView->stopAnimating();
    _activityView->removeFromSuperview();
    _activityView.reset();
}

void DelayImageView::touchesBegan(const kit::Touch& touch)
{
    if (!_target.isSet()) {
        kit::ImageView::touchesBegan(touch);
        return;
    }
    bringSubviewToFront(_overlay.get());
    _overlay->setHidden(false);
}

void DelayImageView::touchesEnded(const kit::Touch& touch)
{
    if (!_target.isSet()) {
        kit::ImageView::touchesEnded(touch);
        return;
    }
    _overlay->setHidden(true);
    if (PressShade::endsInside(touch.locationInView(this), bounds().size)) {
        auto keepAlive = sharedSelf();
        _target.send(*this);
        return;
    }
    kit::ImageView::touchesEnded(touch);
}

void DelayImageView::touchesCancelled(const kit::Touch& touch)
{
    if (_target.isSet())
        _overlay->setHidden(true);
    kit::ImageView::touchesCancelled(touch);
}

void DelayImageView::layoutSubviews()
{
    _overlay->setFrame({ { 0, 0 }, bounds().size });
}

} // namespace veltrane
