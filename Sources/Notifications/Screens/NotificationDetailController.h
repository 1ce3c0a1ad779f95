#pragma once

#include "Core/TaskDelegate.h"
#include "Kit/Button.h"
#include "Kit/ViewController.h"
#include "Notifications/NotificationDetailModel.h"
#include "Widgets/LoadStateView.h"

#include <memory>

namespace veltrane {

class NewsItemView;

// One notice, fetched when the screen loads (which also marks it read), shown with the news item
// view at font 14, and with "开始测试" when it carries a survey. Going away cancels every
// notification-detail task, so no answer reaches a screen that is gone.
class NotificationDetailController : public kit::ViewController, public TaskDelegate {
public:
    explicit NotificationDetailController(PlistValue notificationId, DataLoader& loader = DataLoader::loader());

    void viewDidLoad() override;
    void taskStarted(int type) override;
    void taskFinished(int type, const Result& result) override;
    // Opens the survey page in the browser; nothing without a survey or a server address.
    void onTest();

    const NotificationDetailModel& model() const { return _model; }
    const std::shared_ptr<NewsItemView>& itemView() const { return _itemView; }
    const std::shared_ptr<kit::Button>& surveyButton() const { return _surveyButton; }

    static constexpr const char* screenTitle = "通知公告";
    static constexpr const char* unfetchedText = "这条通知的内容未能取得";
    const std::shared_ptr<LoadStateView>& loadState() const { return _loadState; }
    static constexpr const char* surveyTitle = "开始测试";
    static constexpr double surveyCentreAboveBottom = 60;

private:
    // Says that the notice could not be had (and why), with 重试.
    void showUnfetched(const std::string& reason);
    void render();
    void addSurveyButton();

    NotificationDetailModel _model;
    std::shared_ptr<NewsItemView> _itemView;
    std::shared_ptr<LoadStateView> _loadState;
    std::shared_ptr<kit::Button> _surveyButton;
};

} // namespace veltrane
