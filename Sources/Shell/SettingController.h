#pragma once

#include "Kit/TableView.h"
#include "Kit/ViewController.h"

#include <memory>

namespace veltrane {

// "设置": a grouped table of three rows. The first replays the first-run introduction over the
// window (whatever "WizardDone" holds); the other two only flash their highlight.
class SettingController : public kit::ViewController, public kit::TableViewDataSource, public kit::TableViewDelegate {
public:
    // The management server's interface has no feedback or version exchange: the rows say so.
    static constexpr const char* feedbackNotOffered = "当前管理服务器不提供意见反馈";
    static constexpr const char* updateCheckNotOffered = "当前管理服务器不提供新版本检测";
    static constexpr double rowHeight = 40;
    static constexpr const char* cellIdentifier = "Settings_Cell";

    SettingController();

    void loadView() override;
    void viewDidLoad() override;

    int numberOfRowsInSection(kit::TableView& table, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table, kit::IndexPath path) override;
    void didSelectRowAtIndexPath(kit::TableView& table, kit::IndexPath path) override;

    std::shared_ptr<kit::TableView> tableView() const { return _tableView; }

    // Puts a new introduction over the key window.
    static void showIntroduction();

private:
    std::shared_ptr<kit::TableView> _tableView;
};

} // namespace veltrane
