#include "Traffic/Screens/DataPlanAlert.h"

#include "Kit/AlertView.h"
#include "Platform/NotificationCenter.h"
#include "Traffic/DataPlan.h"
#include "Traffic/FlowDataDetector.h"

namespace veltrane {

namespace {

    void showAlert(const Notification& notification)
    {
        if (!notification.userInfo)
            return;
        const auto& info = *notification.userInfo;
        const PlistValue* threshold = info.find(FlowDataDetector::planAlertThresholdKey);
        const PlistValue* used = info.find(FlowDataDetector::planAlertUsedKey);
        const PlistValue* limit = info.find(FlowDataDetector::planAlertLimitKey);
        if (!threshold || !used || !limit || !threshold->isInteger() || !used->isInteger() || !limit->isInteger())
            return;
        auto alert = kit::make<kit::AlertView>(DataPlanAlert::titleText,
            DataPlan::alertMessage(
                static_cast<int>(threshold->integer().asSigned()), used->integer().bits, limit->integer().bits),
            std::weak_ptr<kit::AlertViewDelegate>(), DataPlanAlert::buttonTitle);
        alert->show();
    }

} // namespace

void DataPlanAlert::install()
{
    static NotificationCenter::Token observation
        = NotificationCenter::defaultCenter().addObserver(FlowDataDetector::planAlertNotification, showAlert);
}

} // namespace veltrane
