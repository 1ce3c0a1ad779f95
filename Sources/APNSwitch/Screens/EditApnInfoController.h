#pragma once

#include "APNSwitch/Screens/ApnFormController.h"

#include <memory>
#include <string>

namespace veltrane {

// The edit form: shows the record's values, and on save replaces the record's files (under its
// new `apn`, switched off) and closes itself before showing a fresh APN settings screen.
class EditApnInfoController : public ApnFormController {
public:
    static std::shared_ptr<EditApnInfoController> make();

    ApnListKind editApnType() const { return _editApnType; }
    void setEditApnType(ApnListKind kind) { _editApnType = kind; }
    const ApnInfo& apninfo() const { return _apninfo; }
    void setApninfo(ApnInfo record) { _apninfo = std::move(record); }
    // The `apn` as it was when the form appeared: its files go on save.
    const std::string& oldApn() const { return _oldApn; }

    void viewDidAppear(bool animated) override;
    void submitApnInfo();

protected:
    std::string placeholderFor(int row) const override;
    kit::ReturnKeyType returnKey() const override { return kit::ReturnKeyType::Default; }
    ApnListKind listKind() const override { return _editApnType; }
    ApnInfo startingRecord() const override { return _apninfo; }
    bool write(const ApnInfo& record) override;
    void leaveAfterSave() override;
    void saveAction() override { submitApnInfo(); }

private:
    EditApnInfoController();

    ApnListKind _editApnType = ApnListKind::Internet;
    ApnInfo _apninfo;
    std::string _oldApn;
};

} // namespace veltrane
