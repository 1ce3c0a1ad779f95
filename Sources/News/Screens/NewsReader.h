#pragma once

#include "Core/TaskDelegate.h"
#include "Kit/ViewController.h"
#include "News/NewsReaderModel.h"
#include "News/Screens/NewsItemWebView.h"
#include "Widgets/LoadStateView.h"

#include <memory>

namespace veltrane {

// "资讯": one entry's article, fetched when the screen loads. Going away cancels every news-detail
// task, so no answer reaches a reader that is gone.
class NewsReader : public kit::ViewController, public TaskDelegate {
public:
    explicit NewsReader(PlistValue newsId, DataLoader& loader = DataLoader::loader());

    void viewDidLoad() override;
    void taskStarted(int type) override;
    void taskFinished(int type, const Result& result) override;

    const NewsReaderModel& model() const { return _model; }
    // The article shown; nothing while empty.
    const std::shared_ptr<NewsItemWebView>& itemView() const { return _itemView; }

    static constexpr const char* screenTitle = "资讯";
    // Beside the title while the reader shows the copy kept from an earlier reading.
    static constexpr const char* savedTitleSuffix = "（已保存）";
    static constexpr const char* unfetchedText = "这条资讯的内容未能取得";
    // The line shown instead of an article that could not be fetched; hidden otherwise.
    const std::shared_ptr<LoadStateView>& loadState() const { return _loadState; }

private:
    // Says that the article could not be had (and why), with 重试.
    void showUnfetched(const std::string& reason);

    NewsReaderModel _model;
    std::shared_ptr<NewsItemWebView> _itemView;
    std::shared_ptr<LoadStateView> _loadState;
};

} // namespace veltrane
