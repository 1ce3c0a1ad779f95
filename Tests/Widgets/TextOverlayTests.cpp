/*
 * Checks short text messages laid over a screen: where they sit, how long they stay and how a new
 * one takes over from the last. Each call to show attaches an overlay to a view controller's view
 * or to the window and gives it a time in seconds, which the tests run through on virtual time.
 */
#include "WidgetTestSupport.h"

#include "Widgets/TextOverlay.h"

#include "Kit/TextMeasurer.h"
#include "Kit/ViewQuery.h"

namespace veltrane {
namespace {

    using TextOverlayTest = testsupport::VirtualWindowTest;

    TEST_F(TextOverlayTest, TextOnlyBelowTheCentreAndGoneAfterItsWait)
    {
        auto screen = kit::make<kit::ViewController>();
        screen->view()->setFrame({ 0, 0, 320, 460 });
        window->addSubview(screen->view());
        auto overlay = TextOverlay::show("没有服务器地址，请先加入系统", *screen, 2);
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->superview(), screen->view().get());
        EXPECT_EQ(overlay->mode(), kit::ProgressHUDMode::Text);
        EXPECT_EQ(overlay->labelText(), "没有服务器地址，请先加入系统");
        EXPECT_EQ(overlay->margin(), 10);
        EXPECT_EQ(overlay->yOffset(), 150);
        // At 1.9 of the 2 seconds the overlay must still be there. The next step goes past the
        // wait and the fade, since it is removed only after fading out.
        advance(1.9);
        EXPECT_EQ(overlay->superview(), screen->view().get());
        advance(0.2 + kit::ProgressHUD::fadeDuration + 0.1);
        EXPECT_EQ(overlay->superview(), nullptr);
        EXPECT_EQ(kit::ProgressHUD::HUDForView(*screen->view()), nullptr);
    }

    TEST_F(TextOverlayTest, ALongMessageWrapsWholeAboveTheBarAndANewerOneReplacesIt)
    {
        auto screen = kit::make<kit::ViewController>();
        screen->view()->setFrame({ 0, 0, 320, 480 });
        window->addSubview(screen->view());
        window->setObscuredBottomHeight(49); // a tab bar along the bottom
        const std::string longText
            = "下载配置文件失败，请关闭应用，重新加入系统。管理服务器不接受这个激活码，请重新输入激活码";
        auto first = TextOverlay::show(longText, *screen, 2);
        first->layoutIfNeeded();
        auto label = first->label();
        kit::Size whole = kit::TextMeasurer::sizeOfText(
            longText, label->font(), label->frame().width(), kit::LineBreakMode::WordWrap, 0);
        EXPECT_GT(whole.height, kit::TextMeasurer::sizeOfText("字", label->font()).height * 1.5); // wrapped
        EXPECT_EQ(label->frame().height(), whole.height); // every line of it, nothing cut
        kit::Rect box = first->boxFrame();
        // The window is 480 high and the bar covers 49, so the box must end by 431. Centred at its
        // usual 390, a box more than 82 high would reach under the bar and has to move up.
        EXPECT_LE(first->convertPointToWindow({ 0, box.maxY() }).y, 480 - 49);
        EXPECT_LE(box.width(), 320);

        // The newer message goes to the window and the first was on the screen's view, so
        // replacing works across hosts, and without waiting for a fade.
        auto second = TextOverlay::show("无法连接服务器，请检查网络后重试", *window, 2);
        EXPECT_EQ(first->superview(), nullptr);
        int shown = 0;
        for (const auto& hud : kit::ViewQuery::findAll<kit::ProgressHUD>(*window))
            shown += hud->isShowing() ? 1 : 0;
        EXPECT_EQ(shown, 1);
        window->setObscuredBottomHeight(0); // the bar hidden: the usual place, 150 below the centre
        auto third = TextOverlay::show("已添加到通讯录", *screen, 2);
        EXPECT_EQ(third->boxFrame().midY(), 240 + 150);
    }

} // namespace
} // namespace veltrane
