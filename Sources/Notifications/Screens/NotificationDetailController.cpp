#include "Notifications/Screens/NotificationDetailController.h"

#include "Kit/ProgressHUD.h"
#include "News/Screens/NewsItemView.h"
#include "Widgets/BrowserNotice.h"
#include "Widgets/TextOverlay.h"
#include "Widgets/ViewClearing.h"

namespace veltrane {

NotificationDetailController::NotificationDetailController(PlistValue notificationId, DataLoader& loader)
    : _model(loader, std::move(notificationId))
{
}

void NotificationDetailController::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    setTitle(screenTitle);
    _model.load(self<NotificationDetailController>());
}

void NotificationDetailController::taskStarted(int)
{
    kit::ProgressHUD::showHUDAddedTo(*view(), true);
}

void NotificationDetailController::taskFinished(int, const Result& result)
{
    kit::ProgressHUD::hideHUDForView(*view(), true);
    auto change = _model.taskFinished(result);
    if (change.outcome == NotificationDetailModel::Outcome::Failed) {
        TextOverlay::show(change.errorMessage, *this, NotificationDetailModel::errorOverlaySeconds);
        if (!_itemView)
            showUnfetched(change.errorMessage);
        return;
    }
    render();
    if (!_model.isUsable())
        showUnfetched({});
}

void NotificationDetailController::showUnfetched(const std::string& reason)
{
    // Over the (empty) notice, below the bar: a notice that could not be had says so.
    if (_loadState)
        _loadState->removeFromSuperview();
    _loadState = kit::make<LoadStateView>(view()->bounds());
    _loadState->setAutoresizingMask(kit::FlexibleSize);
    _loadState->setBackgroundColor(kit::Color::whiteColor());
    view()->addSubview(_loadState);
    std::weak_ptr<NotificationDetailController> weak = self<NotificationDetailController>();
    _loadState->showMessage(
        reason.empty() ? std::string(unfetchedText) : std::string(unfetchedText) + "\n" + reason, [weak] {
            if (auto screen = weak.lock())
                screen->_model.load(screen);
        });
}

void NotificationDetailController::render()
{
    auto root = view();
    removeSubviews(*root);
    kit::Rect frame = root->frame();
    _itemView = kit::make<NewsItemView>(_model.newsItem(), kit::Rect { 0, 0, frame.width(), frame.height() });
    _itemView->setAutoresizingMask(kit::FlexibleSize);
    _itemView->setController(weak_from_this());
    _itemView->setFontSize(NotificationDetailModel::newsItemFontSize);
    root->addSubview(_itemView);
    _surveyButton.reset();
    if (_model.hasSurvey())
        addSurveyButton();
}

void NotificationDetailController::addSurveyButton()
{
    auto root = view();
    auto background = kit::Image::named("Test.png");
    _surveyButton = kit::make<kit::Button>(kit::ButtonType::Custom);
    _surveyButton->setBackgroundImage(background);
    _surveyButton->setTitle(surveyTitle);
    _surveyButton->titleLabel()->setFont(kit::Font::systemFont(14));
    _surveyButton->setFrame({ 0, 0, background.size().width, background.size().height });
    kit::Rect bounds = root->bounds();
    _surveyButton->setCenter({ bounds.width() / 2, bounds.height() - surveyCentreAboveBottom });
    _surveyButton->setAutoresizingMask(kit::FlexibleLeftMargin | kit::FlexibleRightMargin | kit::FlexibleTopMargin);
    _surveyButton->addTarget(
        self<NotificationDetailController>(), &NotificationDetailController::onTest, kit::ControlEventTouchUpInside);
    root->addSubview(_surveyButton);
}

void NotificationDetailController::onTest()
{
    BrowserNotice::show(_model.openSurvey(), *this);
}

} // namespace veltrane
