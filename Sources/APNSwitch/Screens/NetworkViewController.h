#pragma once

#include "APNSwitch/Screens/ApnFormController.h"

#include <memory>

namespace veltrane {

// The new-APN form: opens empty every time, and after a save shows a fresh APN settings screen on
// top of itself.
class NetworkViewController : public ApnFormController {
public:
    static std::shared_ptr<NetworkViewController> make();

    ApnListKind apnType() const { return _apnType; }
    void setApnType(ApnListKind kind) { _apnType = kind; }
    const ApnInfo& apninfo() const { return _apninfo; }

    void viewWillAppear(bool animated) override;
    void btnSend();
    void back() override;

protected:
    std::string placeholderFor(int row) const override;
    kit::ReturnKeyType returnKey() const override { return kit::ReturnKeyType::Next; }
    ApnListKind listKind() const override { return _apnType; }
    ApnInfo startingRecord() const override { return _apninfo; }
    bool write(const ApnInfo& record) override;
    void saveAction() override { btnSend(); }

private:
    NetworkViewController();
    void clearTypedValues();

    ApnListKind _apnType = ApnListKind::Internet;
    ApnInfo _apninfo;
};

} // namespace veltrane
