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
        return;
    }
    if (change.outcome == NewsReaderModel::Outcome::ShownSaved) {
        setTitle(std::string(screenTitle) + savedTitleSuffix);
        std::string note = NewsReaderModel::savedCopyNote;
        TextOverlay::show(change.errorMessage.empty() ? note : change.errorMessage + "\n" + note, *this,
            NewsReaderModel::errorOverlaySeconds);
    } else if (change.outcome == NewsReaderModel::Outcome::Shown) {
        setTitle(screenTitle);
    } else {
        return;
    }
    if (_itemView)
        _itemView->removeFromSuperview();
    kit::Rect bounds = view()->bounds();
    _itemView = NewsItemWebView::create({ 0, 0, bounds.width(), bounds.height() }, *_model.newsItem());
    _itemView->setBackgroundColor(kit::Color::whiteColor());
    _itemView->setAutoresizingMask(kit::FlexibleSize);
    view()->insertSubview(_itemView, 0);
}

} // namespace veltrane
