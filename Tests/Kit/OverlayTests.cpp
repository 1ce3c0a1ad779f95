/*
 * Drives alerts and progress overlays through simulated taps and a virtual clock, checking what
 * they cover, what they report and when they leave the view tree. Time passes by explicit
 * advances, so delays and fades can be checked just before and just after they end. Several tests
 * also follow ownership: who keeps an overlay alive while it shows, and what happens once the last
 * reference is gone.
 */
#include "KitTestSupport.h"

#include "Kit/AlertView.h"
#include "Kit/ProgressHUD.h"
#include "Kit/ViewQuery.h"

#include <vector>

using namespace veltrane;
using namespace veltrane::kit;

namespace {

class OverlayTest : public testsupport::KitTest { };

class AlertRecorder : public AlertViewDelegate {
public:
    void clickedButtonAtIndex(AlertView&, int index) override { clicked.push_back(index); }
    void didDismissWithButtonIndex(AlertView&, int index) override { dismissed.push_back(index); }
    std::vector<int> clicked, dismissed;
};

TEST_F(OverlayTest, AnAlertCoversTheWindowAndReportsTheButtonTapped)
{
    auto recorder = std::make_shared<AlertRecorder>();
    auto behind = make<Button>(ButtonType::Custom, Rect { 0, 0, 320, 480 });
    int behindTaps = 0;
    behind->addAction([&](Control&) { ++behindTaps; }, ControlEventTouchUpInside);
    _window->addSubview(behind);
    // Watches the alert without owning it, so its lifetime shows whether the window holds it and
    // later lets go.
    std::weak_ptr<AlertView> weak;
    {
        auto alert = make<AlertView>("是否备份通讯录？", "", recorder, "取消", std::vector<std::string> { "确定备份" });
        weak = alert;
        alert->show();
    }
    ASSERT_FALSE(weak.expired()); // the window holds it while shown
    auto alert = weak.lock();
    // The cancel button takes index 0 and the other titles follow, so "确定备份" is button 1 in the
    // callbacks too.
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "确定备份");
    sim().tap({ 5, 5 }); // the cover takes the touch
    EXPECT_EQ(behindTaps, 0);
    sim().tap(*ViewQuery::findWithText(*_window, "确定备份"));
    EXPECT_EQ(recorder->clicked, (std::vector<int> { 1 }));
    EXPECT_EQ(recorder->dismissed, (std::vector<int> { 1 }));
    // The local reference from lock() would keep the alert alive, so it has to go before the check
    // that the window has released it.
    alert.reset();
    EXPECT_TRUE(weak.expired());
    // The same point that the cover blocked before now reaches the button behind.
    sim().tap({ 5, 5 });
    EXPECT_EQ(behindTaps, 1);
}

TEST_F(OverlayTest, AnAlertWhoseDelegateIsGoneStillCloses)
{
    auto recorder = std::make_shared<AlertRecorder>();
    auto alert = make<AlertView>("提示信息", "当前apn不存在", recorder, "OK");
    alert->show();
    // Drops the test's reference to the delegate while the alert is up; the tap must close the
    // alert all the same.
    recorder.reset();
    sim().tap(*alert->buttonAtIndex(0));
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(alert->superview(), nullptr);
}

TEST_F(OverlayTest, AnIndeterminateOverlayCoversTheViewUntilHidden)
{
    auto screen = make<View>(Rect { 0, 20, 320, 460 });
    _window->addSubview(screen);
    auto hud = ProgressHUD::showHUDAddedTo(*screen, true);
    hud->setLabelText("正在统计流量信息");
    EXPECT_EQ(ProgressHUD::HUDForView(*screen), hud);
    // The overlay's frame is in its parent's coordinates, so it equals the parent's bounds and not
    // the frame that starts at y = 20.
    EXPECT_EQ(hud->frame(), screen->bounds());
    EXPECT_FALSE(hud->indicator()->isHidden());
    EXPECT_TRUE(hud->indicator()->isAnimating());
    EXPECT_NEAR(hud->boxFrame().midX(), 160, 1e-9);
    sim().advance(1);
    // The result tells whether an overlay was found. With animation it stays attached during the
    // fade, and a second call after removal returns false.
    EXPECT_TRUE(ProgressHUD::hideHUDForView(*screen, true));
    EXPECT_EQ(hud->superview(), screen.get()); // fading out
    sim().advance(ProgressHUD::fadeDuration);
    EXPECT_EQ(hud->superview(), nullptr);
    EXPECT_EQ(ProgressHUD::HUDForView(*screen), nullptr);
    EXPECT_FALSE(ProgressHUD::hideHUDForView(*screen, true));
}

TEST_F(OverlayTest, ATextOnlyOverlayHidesItselfAfterItsDelay)
{
    auto screen = make<View>(Rect { 0, 0, 320, 480 });
    _window->addSubview(screen);
    auto hud = ProgressHUD::showHUDAddedTo(*screen, true);
    hud->setMode(ProgressHUDMode::Text);
    hud->setDetailsLabelText("备份已完成");
    hud->setMargin(10);
    hud->setYOffset(150);
    hud->setRemoveFromSuperViewOnHide(true);
    // Counts 1.5 s on the virtual clock before the fade begins: at 1.4 s the overlay is still
    // attached, and another 0.1 s plus the fade removes it.
    hud->hide(true, 1.5);
    EXPECT_TRUE(hud->indicator()->isHidden());
    // The vertical offset moves the box down from the centre of the 480-point view, 240.
    EXPECT_NEAR(hud->boxFrame().midY(), 240 + 150, 1e-9);
    sim().advance(1.4);
    EXPECT_EQ(hud->superview(), screen.get());
    sim().advance(0.1 + ProgressHUD::fadeDuration);
    EXPECT_EQ(hud->superview(), nullptr);
}

TEST_F(OverlayTest, AReleasedOverlayNeverFiresItsDelayedHide)
{
    auto screen = make<View>(Rect { 0, 0, 320, 480 });
    bool hidden = false;
    {
        // Never added to a view, so the end of this block drops the last reference while the hide
        // is still pending. The handler must stay silent even when the clock passes 2 s.
        auto hud = std::make_shared<ProgressHUD>(screen->bounds());
        hud->setHiddenHandler([&] { hidden = true; });
        hud->show(false);
        hud->hide(true, 2);
    }
    sim().advance(3);
    EXPECT_FALSE(hidden);
}

TEST_F(OverlayTest, ACustomViewOverlayShowsThatViewInsteadOfTheSpinner)
{
    auto screen = make<View>(Rect { 0, 0, 320, 480 });
    auto bar = make<View>(Rect { 0, 0, 200, 60 });
    auto hud = ProgressHUD::showHUDAddedTo(*screen, false);
    hud->setMode(ProgressHUDMode::CustomView);
    hud->setCustomView(bar);
    EXPECT_TRUE(hud->indicator()->isHidden());
    EXPECT_EQ(bar->superview(), hud.get());
    // The box fits the custom view's 200 points with one margin on either side.
    EXPECT_EQ(hud->boxFrame().width(), 200 + 2 * hud->margin());
}

} // namespace
