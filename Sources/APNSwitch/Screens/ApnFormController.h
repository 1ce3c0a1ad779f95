#pragma once

#include "APNSwitch/ApnFormInput.h"
#include "APNSwitch/ApnInfo.h"
#include "APNSwitch/ApnListKind.h"
#include "Kit/Label.h"
#include "Kit/LayoutOwner.h"
#include "Kit/TableView.h"
#include "Kit/TextField.h"
#include "Kit/ViewController.h"

#include <array>
#include <map>
#include <memory>
#include <string>

namespace veltrane {

// What the new-APN and edit forms share: six labelled fields in a table, the return key moving the
// focus round, the typed values kept by row, the checks of ApnFormInput with their alerts, and a
// freshly loaded APN settings screen after a save. The subclasses fill the fields, name the
// placeholders and write the record.
class ApnFormController : public kit::ViewController,
                          public kit::LayoutOwner,
                          public kit::TableViewDataSource,
                          public kit::TableViewDelegate,
                          public kit::TextFieldDelegate {
public:
    static constexpr int fieldCount = 6;
    static constexpr const char* fieldLabels[fieldCount]
        = { "描述:", "APN:", "用户:", "密码:", "代理服务器:", "服务器端口:" };
    static inline const kit::Rect labelFrame { 8, 10, 80, 25 };
    static inline const kit::Rect fieldFrame { 85, 12, 220, 25 };
    static constexpr double roomBelowRows = 100;
    static constexpr const char* saveTitle = "完成";
    // A record or its profile could not be written (a full disk, a name too long for a file).
    static constexpr const char* saveFailedMessage = "保存失败：APN配置无法写入，请检查APN名称后重试";

    ~ApnFormController() override;

    void viewDidLoad() override;

    // The return key: the focus goes to the next row's field, from the last back to the first.
    void textFieldDone(kit::TextField& sender);
    // Leaves without saving.
    virtual void back();
    // After a save: a fresh APN settings screen on the record's list.
    void goApnSetingView();

    kit::TextField& field(int row) const { return *_fields[static_cast<std::size_t>(row)]; }
    kit::Label& label(int row) const { return *_labels[static_cast<std::size_t>(row)]; }
    const std::map<int, std::string>& tempValues() const { return _tempValues; }
    std::shared_ptr<kit::TableView> tableView() const { return _tableView; }

    // LayoutOwner
    void setOutlet(const std::string& name, const std::shared_ptr<kit::View>& view) override;

    // TableViewDataSource / TableViewDelegate
    int numberOfRowsInSection(kit::TableView& table, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table, kit::IndexPath path) override;
    std::optional<kit::IndexPath> willSelectRowAtIndexPath(kit::TableView& table, kit::IndexPath path) override;

    // TextFieldDelegate
    void textFieldDidBeginEditing(kit::TextField& field) override;
    void textFieldDidEndEditing(kit::TextField& field) override;

protected:
    ApnFormController(ApnFormInput::Form form, std::string title);

    // Validates what was typed and, when it passes, saves it and shows the list.
    void save();
    virtual std::string placeholderFor(int row) const = 0;
    virtual kit::ReturnKeyType returnKey() const = 0;
    virtual ApnListKind listKind() const = 0;
    // Where the values typed so far are laid over.
    virtual ApnInfo startingRecord() const = 0;
    // Whether the record (and its profile) could be written; nothing is left behind when not.
    virtual bool write(const ApnInfo& record) = 0;
    // The form leaves the screen: the new form stays below the list it shows, the edit form goes.
    virtual void leaveAfterSave() { }
    virtual void saveAction() = 0;

    std::map<int, std::string>& mutableTempValues() { return _tempValues; }
    void showTexts(const std::array<std::string, fieldCount>& texts);

private:
    std::shared_ptr<kit::TableViewCell> makeRow(int row);

    ApnFormInput::Form _form;
    std::shared_ptr<kit::TableView> _tableView;
    std::array<std::shared_ptr<kit::TableViewCell>, fieldCount> _cells;
    std::array<std::shared_ptr<kit::TextField>, fieldCount> _fields;
    std::array<std::shared_ptr<kit::Label>, fieldCount> _labels;
    std::map<int, std::string> _tempValues;
    std::weak_ptr<kit::TextField> _textFieldBeingEdited;
};

} // namespace veltrane
