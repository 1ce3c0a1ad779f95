#include "Traffic/Screens/DataPlanViewController.h"

#include "Kit/Label.h"
#include "Kit/NavigationController.h"
#include "Kit/Screen.h"
#include "Traffic/DataPlan.h"
#include "Widgets/TextOverlay.h"

namespace veltrane {

namespace {

    constexpr double margin = 20;

} // namespace

DataPlanViewController::DataPlanViewController()
{
    setTitle(titleText);
    setHidesBottomBarWhenPushed(true);
}

void DataPlanViewController::loadView()
{
    auto root = kit::make<kit::View>(kit::Screen::main().applicationFrame());
    root->setAutoresizingMask(kit::FlexibleSize);
    root->setBackgroundColor(kit::Color::white(0.95, 1));
    double width = root->bounds().width();

    auto hint = kit::make<kit::Label>(kit::Rect(margin, 20, width - 2 * margin, 36));
    hint->setText("每月蜂窝数据的上限。本月用到 80% 和 100% 时各提醒一次。");
    hint->setNumberOfLines(2);
    hint->setFont(kit::Font::systemFont(13));
    hint->setTextColor(kit::Color::darkGrayColor());
    hint->setBackgroundColor(kit::Color::clearColor());
    root->addSubview(hint);

    _amountField = kit::make<kit::TextField>(kit::Rect(margin, 64, width - 2 * margin, 36));
    _amountField->setBorderStyle(kit::TextBorderStyle::RoundedRect);
    _amountField->setPlaceholder("例如 2GB");
    _amountField->setAutocorrectionType(kit::TextAutocorrection::No);
    _amountField->setReturnKeyType(kit::ReturnKeyType::Done);
    if (auto limit = DataPlan::limit())
        _amountField->setText(DataPlan::amountText(*limit));
    _amountField->addAction(weakAction(&DataPlanViewController::save), kit::ControlEventEditingDidEndOnExit);
    root->addSubview(_amountField);

    _saveButton = makeButton("保存", 116, &DataPlanViewController::save);
    _clearButton = makeButton("取消套餐", 164, &DataPlanViewController::clearPlan);
    root->addSubview(_saveButton);
    root->addSubview(_clearButton);
    setView(root);
}

std::shared_ptr<kit::Button> DataPlanViewController::makeButton(
    const char* title, double y, void (DataPlanViewController::*action)())
{
    double width = kit::Screen::main().applicationFrame().width();
    auto button = kit::make<kit::Button>(kit::ButtonType::RoundedRect, kit::Rect(margin, y, width - 2 * margin, 40));
    button->setTitle(title);
    button->addAction(weakAction(action), kit::ControlEventTouchUpInside);
    return button;
}

void DataPlanViewController::save()
{
    auto bytes = DataPlan::parseAmount(_amountField->text());
    if (!bytes) {
        TextOverlay::show(badAmountMessage, *this);
        return;
    }
    finish(DataPlan::setLimit(*bytes));
}

void DataPlanViewController::clearPlan()
{
    finish(DataPlan::setLimit(std::nullopt));
}

void DataPlanViewController::finish(bool saved)
{
    if (!saved) {
        TextOverlay::show(notSavedMessage, *this);
        return;
    }
    _amountField->resignFirstResponder();
    if (auto* stack = navigationController())
        stack->popViewControllerAnimated(true);
}

} // namespace veltrane
