#pragma once

#include "Kit/Button.h"
#include "Kit/TextField.h"
#include "Kit/ViewController.h"

#include <memory>

namespace veltrane {

// Sets the monthly cellular data plan: the limit typed as an amount ("2GB", "500MB"), saved into
// the settings store, or the plan removed. Pushed from the plan row of the traffic tab.
class DataPlanViewController : public kit::ViewController {
public:
    DataPlanViewController();

    void loadView() override;
    void save();
    void clearPlan();

    std::shared_ptr<kit::TextField> amountField() const { return _amountField; }
    std::shared_ptr<kit::Button> saveButton() const { return _saveButton; }
    std::shared_ptr<kit::Button> clearButton() const { return _clearButton; }

    static constexpr const char* titleText = "流量套餐";
    static constexpr const char* badAmountMessage = "请输入如 2GB、500MB 的流量";
    static constexpr const char* notSavedMessage = "无法保存设置";

private:
    std::shared_ptr<kit::Button> makeButton(const char* title, double y, void (DataPlanViewController::*action)());
    void finish(bool saved);

    std::shared_ptr<kit::TextField> _amountField;
    std::shared_ptr<kit::Button> _saveButton;
    std::shared_ptr<kit::Button> _clearButton;
};

} // namespace veltrane
