/*
 * Fetches one article and switches the screen between the article and a message with a retry.
 * Loading the view starts the model's request; the task callbacks raise and lower the progress
 * display, and the finished one lets the model classify the result before touching any views. A
 * retry sends the same request and so returns through the same callbacks.
 */
#include "News/Screens/NewsReader.h"

#include "Kit/ProgressHUD.h"
#include "Widgets/TextOverlay.h"

namespace veltrane {

NewsReader::NewsReader(PlistValue newsId, DataLoader& loader)
    : _model(loader, std::move(newsId))
{
    setTitle(screenTitle);
}

void NewsReader::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    _model.load(self<NewsReader>());
}

void NewsReader::taskStarted(int)
{
    kit::ProgressHUD::showHUDAddedTo(*view(), true);
}

void NewsReader::taskFinished(int, const Result& result)
{
    kit::ProgressHUD::hideHUDForView(*view(), true);
    auto change = _model.taskFinished(result);
    if (change.outcome == NewsReaderModel::Outcome::Failed) {
        TextOverlay::show(change.errorMessage, *this, NewsReaderModel::errorOverlaySeconds);
        // An article already on screen stays there; only an empty reader gets the retry message.
        if (!_itemView)
            showUnfetched(change.errorMessage);
        return;
    }
    if (change.outcome == NewsReaderModel::Outcome::ShownSaved) {
        setTitle(std::string(screenTitle) + savedTitleSuffix);
        std::string note = NewsReaderModel::savedCopyNote;
        // The server's error comes first with the note on a second line; without an error text the
        // note stands alone.
        TextOverlay::show(change.errorMessage.empty() ? note : change.errorMessage + "\n" + note, *this,
            NewsReaderModel::errorOverlaySeconds);
    } else if (change.outcome == NewsReaderModel::Outcome::Shown) {
        setTitle(screenTitle);
    } else {
        if (!_itemView)
            showUnfetched({});
        return;
    }
    // An earlier failed attempt may have left its message up, so it is cleared before the article
    // appears.
    if (_loadState)
        _loadState->clear();
    // The article view takes its item at construction, so a new detail replaces the whole view.
    if (_itemView)
        _itemView->removeFromSuperview();
    kit::Rect bounds = view()->bounds();
    _itemView = NewsItemWebView::create({ 0, 0, bounds.width(), bounds.height() }, *_model.newsItem());
    _itemView->setBackgroundColor(kit::Color::whiteColor());
    _itemView->setAutoresizingMask(kit::FlexibleSize);
    // Index 0 puts the article behind the other subviews, so it covers nothing that is already
    // there.
    view()->insertSubview(_itemView, 0);
}

void NewsReader::showUnfetched(const std::string& reason)
{
    if (!_loadState) {
        _loadState = kit::make<LoadStateView>(view()->bounds());
        _loadState->setAutoresizingMask(kit::FlexibleSize);
        view()->addSubview(_loadState);
    }
    // The reader owns the message view that is given this callback; a strong pointer in it could
    // keep the reader alive through its own child. If the reader is gone, the retry does nothing.
    std::weak_ptr<NewsReader> weak = self<NewsReader>();
    _loadState->showMessage(
        reason.empty() ? std::string(unfetchedText) : std::string(unfetchedText) + "\n" + reason, [weak] {
            if (auto reader = weak.lock())
                reader->_model.load(reader);
        });
}

} // namespace veltrane
