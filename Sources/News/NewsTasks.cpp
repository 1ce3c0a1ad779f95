/*
 * Answers the two kinds of news task, each from its parameter dictionary, and hands the helper's
 * result back unchanged; a list page that starts at 0 is also written to the news cache on its way
 * out.
 */
#include "News/NewsTasks.h"

#include "Core/FeedCache.h"
#include "Core/TaskHelper.h"
#include "Core/TaskRegistry.h"

namespace veltrane {

namespace {

    int integerAt(const PlistDictionary& params, const char* key)
    {
        // A missing or non-integer value reads as 0, so a request without "Start" counts as the
        // first page.
        const auto* value = params.find(key);
        return value && value->isInteger() ? static_cast<int>(value->integer().asSigned()) : 0;
    }

    Result newsPage(DataLoader&, const PlistDictionary& params)
    {
        int start = integerAt(params, "Start");
        auto result = TaskHelper::loadZefaNewsItem(start, integerAt(params, "Count"));
        // A result that is not an array leaves the earlier cached page in place.
        if (start == 0 && result.isArray())
            FeedCache::news().write(*result.plist());
        return result;
    }

} // namespace

void NewsTasks::install()
{
    TaskRegistry::install({
        { TaskTypeNewsList, newsPage },
        { TaskTypeNewsDetail,
            [](DataLoader&, const PlistDictionary& params) {
                return TaskHelper::loadZefaNewsDetail(params.textAt("NewsId"));
            } },
    });
}

} // namespace veltrane
