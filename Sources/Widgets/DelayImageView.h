#pragma once

#include "Kit/ActivityIndicatorView.h"
#include "Kit/ImageView.h"
#include "Widgets/TapTarget.h"

#include <memory>
#include <optional>
#include <string>

namespace veltrane {

// The one view that shows pictures from the server. Given a URL it shows the picture at once when
// it is already decoded (DecodedImageCache); a copy in the disk cache (ImageCache) is decoded on a
// worker, and otherwise an indicator spins while a worker fetches the bytes into the disk cache. Bytes
// that are no picture are fetched once more; a result for a URL the view no longer shows is cached
// but not shown. With a target it is also a button with a pressed-state shade.
class DelayImageView : public kit::ImageView {
public:
    explicit DelayImageView(kit::Rect frame);
    // A view that starts showing `url` at once.
    static std::shared_ptr<DelayImageView> withUrl(std::optional<std::string> url, kit::Rect frame);
    const char* className() const override { return "DelayImageView"; }

    const std::optional<std::string>& url() const { return _url; }
    // Starts showing that URL's picture; nothing clears the view.
    void setUrl(std::optional<std::string> url);
    // The cache file of the current URL (empty without one); creates the cache directory.
    std::string cachePath() const;

    template <class T, class Sender> void addTarget(const std::shared_ptr<T>& target, void (T::*action)(Sender&))
    {
        _target.set(target, action);
        setUserInteractionEnabled(true);
    }
    void addTarget(std::function<void(kit::View&)> action)
    {
        _target.set(std::move(action));
        setUserInteractionEnabled(true);
    }

    void startAnimating();
    void stopAnimating();
    // The indicator while a fetch runs, else nothing.
    const std::shared_ptr<kit::ActivityIndicatorView>& activityView() const { return _activityView; }
    const std::shared_ptr<kit::ImageView>& overlay() const { return _overlay; }

    void touchesBegan(const kit::Touch& touch) override;
    void touchesEnded(const kit::Touch& touch) override;
    void touchesCancelled(const kit::Touch& touch) override;
    void layoutSubviews() override;

private:
    // What a worker needs to fetch one URL; it never touches the view itself.
    struct Fetch {
        std::string url;
        std::string path;
        unsigned generation = 0;
        std::weak_ptr<kit::View> view;
    };

    void startDownloading();
    // Runs on a fetch worker.
    static void downloading(Fetch fetch);
    // Runs on the main thread with the worker's result (no bytes after a transport error).
    void downloaded(unsigned generation, const kit::Image& picture, bool fetchFailed);

    std::optional<std::string> _url;
    bool _force = false;
    // A worker is reading, decoding or fetching the current URL's picture.
    bool _loading = false;
    // Bumped by every setUrl, so results of an earlier one are recognised as stale.
    unsigned _generation = 0;
    std::shared_ptr<kit::ActivityIndicatorView> _activityView;
    TapTarget _target;
    std::shared_ptr<kit::ImageView> _overlay;
};

} // namespace veltrane
