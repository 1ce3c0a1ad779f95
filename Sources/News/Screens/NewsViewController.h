#pragma once

#include "Kit/TableView.h"
#include "News/NewsFeedModel.h"
#include "News/Screens/FocusHeaderImageNewsView.h"
#include "ScreenBase/BaseController.h"
#include "Widgets/LoadStateView.h"
#include "Widgets/LoadingMoreFooterView.h"
#include "Widgets/PullView.h"

#include <memory>

namespace veltrane {

// The news tab: the company's news page by page under a carousel of focus entries, pulled down to
// refresh and paged on by scrolling to the end. A row or a carousel page opens the reader.
class NewsViewController : public BaseController,
                           public kit::TableViewDataSource,
                           public kit::TableViewDelegate,
                           public PullViewDelegate,
                           public NewsFeedModel::Listener {
public:
    explicit NewsViewController(DataLoader& loader = DataLoader::loader());
    std::string iconImageName() const override { return "News"; }

    void loadView() override;
    void viewDidLoad() override;
    void onRefresh() override;

    // Opens the reader for one entry of the list.
    void openItem(const PlistValue& entry);
    // Opens the focus entry at `index` (a carousel page).
    void openObject(int index);

    int numberOfRowsInSection(kit::TableView& table, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table, kit::IndexPath path) override;
    void didSelectRowAtIndexPath(kit::TableView& table, kit::IndexPath path) override;
    void scrollViewDidScroll(kit::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(kit::ScrollView& scrollView, bool willDecelerate) override;

    std::optional<std::string> textForStamp(PullView& view, int state) override;

    void newsFeedStarted(bool isLoadMore) override;
    void newsFeedFinished(const NewsFeedChange& change) override;

    const NewsFeedModel& feed() const { return _feed; }
    const std::shared_ptr<kit::TableView>& tableView() const { return _tableView; }
    const std::shared_ptr<FocusHeaderImageNewsView>& headerNewsView() const { return _headerNewsView; }
    const std::shared_ptr<PullView>& pullView() const { return _pullView; }
    const std::shared_ptr<LoadStateView>& loadState() const { return _loadState; }
    const std::shared_ptr<LoadingMoreFooterView>& loadMoreFootView() const { return _loadMoreFootView; }

    static constexpr double rowHeight = 69;
    static constexpr double carouselAspect = 0.5625;
    static constexpr const char* cellIdentifier = "News_Cell";
    static constexpr const char* failedStampText = "载入数据失败，请检查网络可用。";
    static constexpr const char* emptyText = "暂无资讯，下拉可以刷新";

private:
    // An empty list says why where its rows would be: the failure, or that there is nothing yet.
    void showEmptyState(const std::optional<std::string>& failure);

    void updateFooter();

    DataLoader& _loader;
    NewsFeedModel _feed;
    std::shared_ptr<kit::TableView> _tableView;
    std::shared_ptr<FocusHeaderImageNewsView> _headerNewsView;
    std::shared_ptr<PullView> _pullView;
    std::shared_ptr<LoadStateView> _loadState;
    std::shared_ptr<LoadingMoreFooterView> _loadMoreFootView;
};

} // namespace veltrane
