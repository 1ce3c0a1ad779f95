#include "WidgetTestSupport.h"

#include "Widgets/TextOverlay.h"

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
        advance(1.9);
        EXPECT_EQ(overlay->superview(), screen->view().get());
        advance(0.2 + kit::ProgressHUD::fadeDuration + 0.1);
        EXPECT_EQ(overlay->superview(), nullptr);
        EXPECT_EQ(kit::ProgressHUD::HUDForView(*screen->view()), nullptr);
    }

} // namespace
} // namespace veltrane
