#pragma once

#include "APNSwitch/ApnListKind.h"
#include "Kit/TableView.h"
#include "Kit/ViewController.h"
#include "ScreenBase/BackgroundListener.h"

#include <memory>
#include <string>

namespace veltrane {

class AvertShowViewController;
class MainApnSetController;
class SysInfoViewController;

// The home of the APN area: seven fixed rows over the home artwork, one of which holds the three
// big buttons (re-install the active public APN, open the APN settings, re-install the active
// private APN), an information button to the system information screen, and the advert strip.
// Each load of its view sends one activation request.
class RootViewController : public kit::ViewController,
                           public kit::TableViewDataSource,
                           public kit::TableViewDelegate,
                           public BackgroundListener {
public:
    static constexpr int rowCount = 7;
    static constexpr double rowHeight = 55;
    static constexpr double advertX = 0.1, advertWidth = 325, advertHeight = 100;
    static constexpr double tabBarHeight = 49;
    // The three buttons side by side in a row 320 points wide, centred on wider screens.
    static constexpr double buttonRowWidth = 320;
    static constexpr double buttonRowBottom = 65; // the buttons' lower edge below their row's top
    // The advert strip: 100 points high along the bottom of what shows of the screen (above the tab
    // bar), never over the button row; shorter where the screen has less room than that.
    // On a screen wider than the phone's 320 points the strip is centred, as the button row is.
    static kit::Rect advertFrameFor(double viewWidth, double viewHeight, double coveredBottom, double buttonsBottom);

    RootViewController();

    std::string iconImageName() const override { return "Icon-Small"; }
    void loadView() override;
    void viewDidLoad() override;

    // Quick installation of the active record of the public (left button) or private (right) list.
    void readInternetApn();
    void readIntrantApn();
    // The middle button: tag 0 opens the public segment, tag 2 the private one.
    void gotoMainApnSeting(int senderTag);
    // 0 public, 1 private.
    void gotoMainApnSeting2(int segment);
    // The information button: the system information screen, kept for later openings.
    void aboutMeView();
    // Forwarded by the shell while this area's stack is on screen: one more profile server on the
    // next publication's port, while background time lasts.
    void applicationDidEnterBackground() override;

    // The row that holds the buttons: the table's height / 100 on a phone, row 6 on a tablet.
    static int buttonRowFor(double tableHeight, bool tablet);

    std::shared_ptr<kit::TableView> tableView() const { return _tableView; }
    std::shared_ptr<MainApnSetController> mainAPNcontroller() const { return _mainAPNcontroller; }
    std::shared_ptr<SysInfoViewController> viewControllerSysInfo() const { return _ViewControllerSysInfo; }
    std::shared_ptr<AvertShowViewController> avertController() const { return _avertController; }

    // TableViewDataSource / TableViewDelegate
    int numberOfRowsInSection(kit::TableView& table, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table, kit::IndexPath path) override;
    std::optional<kit::IndexPath> willSelectRowAtIndexPath(kit::TableView& table, kit::IndexPath path) override;

private:
    void quickInstall(ApnListKind kind);
    std::shared_ptr<kit::View> makeButtonRow();
    static std::shared_ptr<kit::Button> makeImageButton(const std::string& image, kit::Rect frame, int tag);

    std::shared_ptr<kit::TableView> _tableView;
    std::shared_ptr<MainApnSetController> _mainAPNcontroller;
    std::shared_ptr<SysInfoViewController> _ViewControllerSysInfo;
    std::shared_ptr<AvertShowViewController> _avertController;
    int _backgroundTask = 0;
};

} // namespace veltrane
