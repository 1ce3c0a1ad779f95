#pragma once

#include "APNSwitch/ApnListKind.h"
#include "APNSwitch/Screens/ApnListDelegate.h"
#include "Kit/BarButtonItem.h"
#include "Kit/LayoutOwner.h"
#include "Kit/ScrollView.h"
#include "Kit/SegmentedControl.h"
#include "Kit/ViewController.h"

#include <memory>
#include <string>

namespace veltrane {

class ApnListViewController;
class EditApnInfoController;
class NetworkViewController;

// The APN settings screen: a two-segment control over the public (segment 0) or private
// (segment 1) list, a delete-mode button, and the way to the two forms. The list screen is made
// anew at every change of segment, so it always shows the record files as they are.
class MainApnSetController : public kit::ViewController, public kit::LayoutOwner, public ApnListDelegate {
public:
    static inline const kit::Rect listFrame { 0, 52, 320, 420 };
    static constexpr double extraScrollHeight = 280;
    static constexpr const char* deleteTitle = "删除";
    static constexpr const char* doneTitle = "完成";

    static std::shared_ptr<MainApnSetController> make();

    void viewDidLoad() override;

    // Selects segment 0 or 1 and shows its list.
    void setDefaultSegmentValue(int segment);
    // Shows the list of the selected segment.
    void toggleControls();
    // Puts the shown list in or out of delete mode.
    void deleteTableRow();
    void back();

    // ApnListDelegate
    void navaddApnInfo() override;
    void navEditApnInfo(const ApnInfo& record) override;

    std::shared_ptr<kit::SegmentedControl> uiS() const { return _uiS; }
    std::shared_ptr<ApnListViewController> listController() const { return _list; }
    std::shared_ptr<kit::BarButtonItem> editButton() const { return _editButton; }
    std::shared_ptr<NetworkViewController> addapnview() const { return _addapnview; }
    std::shared_ptr<EditApnInfoController> editController() const { return _editController; }
    ApnListKind selectedKind() const;

    // LayoutOwner
    void setOutlet(const std::string& name, const std::shared_ptr<kit::View>& view) override;
    std::function<void(kit::Control&)> actionNamed(const std::string& name) override;

private:
    MainApnSetController();
    void showList();

    std::shared_ptr<kit::SegmentedControl> _uiS;
    std::shared_ptr<kit::ScrollView> _scrollArea;
    std::shared_ptr<ApnListViewController> _list;
    std::shared_ptr<kit::BarButtonItem> _editButton;
    std::shared_ptr<NetworkViewController> _addapnview;
    std::shared_ptr<EditApnInfoController> _editController;
};

} // namespace veltrane
