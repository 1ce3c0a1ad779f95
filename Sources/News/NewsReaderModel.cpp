#include "News/NewsReaderModel.h"

#include "News/ArticleStore.h"

namespace veltrane {

NewsReaderModel::NewsReaderModel(DataLoader& loader, PlistValue newsId)
    : _request(loader, TaskTypeNewsDetail, std::move(newsId))
{
}

void NewsReaderModel::load(DataLoader::Delegate delegate)
{
    _request.loader().getNewsDetail(std::move(delegate), _request.id());
}

// A detail that arrived is kept for reading offline; when none arrives, the kept one is shown.
NewsReaderModel::Change NewsReaderModel::taskFinished(const Result& result)
{
    if (const auto* detail = result.dictionary()) {
        _newsItem = *detail;
        _savedCopy = false;
        ArticleStore::shared().saveInBackground(_request.id(), *detail);
        return { Outcome::Shown, {} };
    }
    const auto* error = result.error();
    // What is shown already stays; a reader with nothing to show yet falls back to the kept copy.
    auto saved = _newsItem ? std::nullopt : ArticleStore::shared().saved(_request.id());
    if (saved) {
        _newsItem = std::move(*saved);
        _savedCopy = true;
        return { Outcome::ShownSaved, error ? error->description : std::string() };
    }
    if (error)
        return { Outcome::Failed, error->description };
    return { Outcome::Ignored, {} };
}

std::string NewsReaderModel::field(const char* key) const
{
    return _newsItem ? _newsItem->textAt(key) : std::string();
}

} // namespace veltrane
