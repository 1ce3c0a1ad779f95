#include "News/NewsReaderModel.h"

namespace veltrane {

NewsReaderModel::NewsReaderModel(DataLoader& loader, PlistValue newsId)
    : _loader(loader)
    , _newsId(std::move(newsId))
{
}

NewsReaderModel::~NewsReaderModel()
{
    _loader.closeTaskWithType(TaskTypeNewsDetail);
}

void NewsReaderModel::load(DataLoader::Delegate delegate)
{
    _loader.getNewsDetail(std::move(delegate), _newsId);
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
    const PlistValue* value = _newsItem ? _newsItem->find(key) : nullptr;
    return value ? value->text() : std::string();
}

} // namespace veltrane
