/*
 * Runs the form for a new APN on top of ApnFormController: it gives the field hints and stores the
 * record under the chosen list. The settings screen reuses the form object, so typed values are
 * wiped on appearing, after a successful save and on going back.
 */
#include "APNSwitch/Screens/NetworkViewController.h"

#include "APNSwitch/Screens/ApnServices.h"

namespace veltrane {

std::shared_ptr<NetworkViewController> NetworkViewController::make()
{
    return std::shared_ptr<NetworkViewController>(new NetworkViewController());
}

NetworkViewController::NetworkViewController()
    : ApnFormController(ApnFormInput::Form::NewApn, "新建APN")
{
}

std::string NetworkViewController::placeholderFor(int row) const
{
    switch (row) {
    case ApnFormInput::RowDesc:
        return "请输入描述如:HexlynAPN";
    case ApnFormInput::RowApn:
        return "请输入APN如:ravelo[必填]";
    default:
        return "[可不填]";
    }
}

void NetworkViewController::viewWillAppear(bool animated)
{
    // The base goes first, so that any texts it puts in the fields are cleared as well.
    ApnFormController::viewWillAppear(animated);
    clearTypedValues();
}

void NetworkViewController::clearTypedValues()
{
    mutableTempValues().clear();
    showTexts({});
}

void NetworkViewController::btnSend()
{
    save();
}

bool NetworkViewController::write(const ApnInfo& record)
{
    // A failed save returns before the clearing, so the typed values survive.
    if (!ApnServices::store()->saveNewRecord(_apnType, record))
        return false;
    // The next opening starts from nothing.
    _apninfo = ApnInfo {};
    mutableTempValues().clear();
    return true;
}

void NetworkViewController::back()
{
    ApnFormController::back();
    // What was typed is not kept for the next opening.
    mutableTempValues().clear();
    _apninfo = ApnInfo {};
}

} // namespace veltrane
