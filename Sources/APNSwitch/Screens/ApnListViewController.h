#pragma once

#include "APNSwitch/ApnInfo.h"
#include "APNSwitch/ApnListKind.h"
#include "APNSwitch/Screens/ApnListDelegate.h"
#include "Kit/Button.h"
#include "Kit/LayoutOwner.h"
#include "Kit/NavigationController.h"
#include "Kit/Switch.h"
#include "Kit/TableView.h"
#include "Kit/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace veltrane {

class AboutMeController;

// One APN list under the APN settings screen's segments: a row per record with its on/off switch,
// and an add row. The public and private lists are twins that differ only in the values of
// `Traits`. The records are read from their files whenever the list is made and after every
// switch change and deletion; nothing is cached across screens.
class ApnListViewController : public kit::ViewController,
                              public kit::LayoutOwner,
                              public kit::TableViewDataSource,
                              public kit::TableViewDelegate {
public:
    static constexpr double recordRowHeight = 60;
    static constexpr const char* addTitle = " 新建APN";
    static constexpr const char* noSuchRecordMessage = "请检查您填写的apn";
    static constexpr const char* recordCellIdentifier = "ApnRecordCell";
    static constexpr const char* addCellIdentifier = "ApnAddCell";

    struct Traits {
        ApnListKind kind;
        const char* layout;
        double addRowHeight;
        bool emptyListUsesAddRowHeight;
        const char* rowImage;
        kit::ButtonType addButtonType;
        kit::Rect addButtonFrame;
        bool createsBuiltIns;
    };

    ~ApnListViewController() override;

    const Traits& traits() const { return _traits; }
    ApnListKind kind() const { return _traits.kind; }
    const std::vector<ApnInfo>& apnInfoArray() const { return _apnInfoArray; }
    std::shared_ptr<kit::TableView> tableView() const { return _tableView; }

    std::weak_ptr<ApnListDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<ApnListDelegate> delegate) { _delegate = std::move(delegate); }

    void viewDidLoad() override;

    // Reads the list's records from their files (for the public list after restoring missing built-ins).
    void readApnInfoForTable();
    // The row switch: on puts the record into effect and publishes its profile, off clears its flag.
    void openInternetFile(kit::Switch& sender);
    // The add row's button.
    void addApnInfo();
    // Opens the help screen (made once, kept, presented modally).
    void aboutMeView();
    std::shared_ptr<AboutMeController> aboutMeController() const { return _aboutMe; }

    // LayoutOwner
    void setOutlet(const std::string& name, const std::shared_ptr<kit::View>& view) override;
    std::function<void(kit::Control&)> actionNamed(const std::string& name) override;

    // TableViewDataSource / TableViewDelegate
    int numberOfSectionsInTableView(kit::TableView& table) override;
    int numberOfRowsInSection(kit::TableView& table, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table, kit::IndexPath path) override;
    bool canEditRowAtIndexPath(kit::TableView& table, kit::IndexPath path) override;
    void commitEditingStyle(kit::TableView& table, kit::TableViewCellEditingStyle style, kit::IndexPath path) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView& table, kit::IndexPath path) override;
    std::optional<kit::IndexPath> willSelectRowAtIndexPath(kit::TableView& table, kit::IndexPath path) override;
    void didSelectRowAtIndexPath(kit::TableView& table, kit::IndexPath path) override;
    kit::TableViewCellEditingStyle editingStyleForRowAtIndexPath(kit::TableView& table, kit::IndexPath path) override;

protected:
    explicit ApnListViewController(Traits traits);

private:
    std::shared_ptr<kit::TableViewCell> recordCell(kit::TableView& table, int row);
    std::shared_ptr<kit::TableViewCell> addCell(kit::TableView& table);
    bool isDeletable(kit::IndexPath path) const;

    Traits _traits;
    std::vector<ApnInfo> _apnInfoArray;
    std::shared_ptr<kit::TableView> _tableView;
    std::weak_ptr<ApnListDelegate> _delegate;
    std::shared_ptr<AboutMeController> _aboutMe;
    std::shared_ptr<kit::NavigationController> _aboutMeNavigation;
};

} // namespace veltrane
