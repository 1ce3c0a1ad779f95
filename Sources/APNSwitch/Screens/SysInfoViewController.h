#pragma once

#include "Kit/LayoutOwner.h"
#include "Kit/NavigationBar.h"
#include "Kit/TableView.h"
#include "Kit/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace veltrane {

// The handset's network state and identity: the APN in force, the IP and MAC addresses (section 0)
// and the device's name, model, system and identifier (section 1). The values are gathered once,
// when the view loads, and kept for later openings. It shows its own navigation bar in place of
// the stack's.
class SysInfoViewController : public kit::ViewController,
                              public kit::LayoutOwner,
                              public kit::TableViewDataSource,
                              public kit::TableViewDelegate {
public:
    static constexpr const char* cellIdentifier = "SystemInfoTableIndetifier";
    static constexpr const char* noApnText = "暂无APN配置";
    static constexpr const char* noIpText = "无法获取IP,请检查网络";
    static constexpr const char* sysIpFileName = "sysipfile";
    static inline const kit::Color currentApnColor { 0.8, 0.4, 0.1, 1 };

    static std::shared_ptr<SysInfoViewController> make();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void back();

    const std::vector<std::string>& sysInfoArray() const { return _sysInfoArray; }
    const std::vector<std::string>& fieldLabels() const { return _fieldLabels; }
    const std::vector<std::string>& sysInfoSection2Array() const { return _sysInfoSection2Array; }
    const std::vector<std::string>& filedLabelsSeion2() const { return _filedLabelsSeion2; }
    const std::string& ipAddress() const { return _ipAddress; }
    std::shared_ptr<kit::TableView> tableViews() const { return _tableViews; }
    std::shared_ptr<kit::NavigationBar> navigationBar() const { return _navigationBar; }
    std::shared_ptr<kit::NavigationItem> navItem() const { return _navItem; }

    // The IP row's text for a network kind ("wifi", "3g", "none").
    static std::string ipTextFor(const std::string& internetStatus);

    // LayoutOwner
    void setOutlet(const std::string& name, const std::shared_ptr<kit::View>& view) override;

    // TableViewDataSource / TableViewDelegate
    int numberOfSectionsInTableView(kit::TableView& table) override;
    int numberOfRowsInSection(kit::TableView& table, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table, kit::IndexPath path) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView& table, kit::IndexPath path) override;
    std::optional<double> heightForHeaderInSection(kit::TableView& table, int section) override;
    std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& table, int section) override;

private:
    SysInfoViewController();
    void gatherValues();
    // "当前APN": the current-setting file's text, or "暂无APN配置".
    static std::string currentApnText();
    void installNavigationBar();

    std::vector<std::string> _sysInfoArray;
    std::vector<std::string> _fieldLabels;
    std::vector<std::string> _sysInfoSection2Array;
    std::vector<std::string> _filedLabelsSeion2;
    std::string _ipAddress;
    std::shared_ptr<kit::TableView> _tableViews;
    std::shared_ptr<kit::NavigationBar> _navigationBar;
    std::shared_ptr<kit::NavigationItem> _navItem;
};

} // namespace veltrane
