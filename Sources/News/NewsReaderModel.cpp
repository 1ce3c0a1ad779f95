#include "News/NewsReaderModel.h"

namespace veltrane {

NewsReaderModel::NewsReaderModel(DataLoader& loader, PlistValue newsId)
    : _request(loader, TaskTypeNewsDetail, std::move(newsId))
{
}

void NewsReaderModel::load(DataLoader::Delegate delegate)
{
    _request.loader().getNewsDetail(std::move(delegate), _request.id());
}

NewsReaderModel::Change NewsReaderModel::taskFinished(const Result& result)
{
    if (const auto* error = result.error())
        return { Outcome::Failed, error->description };
    const auto* detail = result.dictionary();
    if (!detail)
        return { Outcome::Ignored, {} };
    _newsItem = *detail;
    return { Outcome::Shown, {} };
}

std::string NewsReaderModel::field(const char* key) const
{
    return _newsItem ? _newsItem->textAt(key) : std::string();
}

} // namespace veltrane
