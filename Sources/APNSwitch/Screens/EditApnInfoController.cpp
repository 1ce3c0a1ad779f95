#include "APNSwitch/Screens/EditApnInfoController.h"

#include "APNSwitch/Screens/ApnServices.h"
#include "Kit/NavigationController.h"

namespace veltrane {

std::shared_ptr<EditApnInfoController> EditApnInfoController::make()
{
    return std::shared_ptr<EditApnInfoController>(new EditApnInfoController());
}

EditApnInfoController::EditApnInfoController()
    : ApnFormController(ApnFormInput::Form::EditApn, "编辑")
{
    setLayoutName("EditApnInfoController");
}

std::string EditApnInfoController::placeholderFor(int row) const
{
    return row == ApnFormInput::RowDesc ? std::string()
        : row == ApnFormInput::RowApn   ? "请输入APN如:ravelo[必填]"
                                        : "[可不填]";
}

void EditApnInfoController::viewDidAppear(bool animated)
{
    ApnFormController::viewDidAppear(animated);
    // A port of "0" is the stored default: the field shows it empty.
    std::array<std::string, fieldCount> texts = { _apninfo.apnDesc, _apninfo.apn, _apninfo.user, _apninfo.pwd,
        _apninfo.ip, _apninfo.port == "0" ? std::string() : _apninfo.port };
    showTexts(texts);
    auto& values = mutableTempValues();
    values.clear();
    for (int row = 0; row < fieldCount; ++row)
        values[row] = texts[static_cast<std::size_t>(row)];
    _oldApn = _apninfo.apn;
}

void EditApnInfoController::submitApnInfo()
{
    save();
}

bool EditApnInfoController::write(const ApnInfo& record)
{
    // The store writes the profile, then the record switched off, and removes the old files; a
    // failure leaves the old record as it was.
    if (!ApnServices::store()->saveEditedRecord(_editApnType, _oldApn, record))
        return false;
    _apninfo = record;
    return true;
}

void EditApnInfoController::leaveAfterSave()
{
    if (auto* navigation = navigationController())
        navigation->popViewControllerAnimated(false);
}

} // namespace veltrane
