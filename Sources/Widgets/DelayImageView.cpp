#include "Widgets/DelayImageView.h"

#include "Platform/HttpClient.h"
#include "Platform/PictureFetch.h"
#include "Platform/RunLoop.h"
#include "Widgets/DecodedImageCache.h"
#include "Widgets/ImageCache.h"
#include "Widgets/PressShade.h"

#include <algorithm>
#include <cmath>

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
    // Layout passes set the same URL again: a picture shown or on its way stays as it is.
    if (url && url == _url && (_loading || !image().isEmpty()))
        return;
    ++_generation;
    _url.reset();
    _force = false;
    _loading = false;
    setImage({});
    // A fetch still running for the previous URL must not leave its indicator behind.
    stopAnimating();
    if (!url)
        return;
    _url = std::move(url);
    std::string path = cachePath();
    if (auto decoded = DecodedImageCache::find(path)) {
        setImage(*decoded);
        return;
    }
    // A copy on disk is decoded on a worker and shown within moments, without an indicator.
    if (!ImageCache::holds(path))
        startAnimating();
    startDownloading();
}

void DelayImageView::startDownloading()
{
    _loading = true;
    ImageFetchPool::submit(
        [fetch = Fetch { *_url, cachePath(), _generation, weak_from_this() }] { downloading(fetch); });
}

void DelayImageView::downloading(Fetch fetch)
{
    std::optional<kit::Image> picture = DecodedImageCache::load(fetch.path);
    bool fetchFailed = false;
    if (!picture) {
        // The feeds' pictures come from the management server, wherever it runs: its host is not
        // judged, but the time-out and the size bound hold.
        HttpRequest request;
        request.url = ImageCache::escapeUrl(fetch.url);
        request.timeoutSeconds = PictureFetch::timeoutSeconds;
        request.maximumBodyBytes = PictureFetch::maximumBytes;
        HttpResult result = HttpClient::send(request);
        if (result.response) {
            // Kept as downloaded, when it is a picture; an error page is shown as none and not kept.
            ImageCache::write(fetch.path, result.response->body);
            picture = DecodedImageCache::store(fetch.path, result.response->body);
        } else {
            fetchFailed = true;
        }
    }
    // Posting rather than waiting: a worker must never hang on a main loop that has stopped.
    RunLoop::main().post([fetch, picture = picture.value_or(kit::Image()), fetchFailed] {
        if (auto view = std::static_pointer_cast<DelayImageView>(fetch.view.lock()))
            view->downloaded(fetch.generation, picture, fetchFailed);
    });
}

void DelayImageView::downloaded(unsigned generation, const kit::Image& picture, bool fetchFailed)
{
    if (generation != _generation)
        return;
    if (fetchFailed)
        setBackgroundColor(kit::Color::lightGrayColor());
    setImage(picture);
    if (picture.isEmpty() && !_force) {
        _force = true;
        startDownloading();
        return;
    }
    _loading = false;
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
