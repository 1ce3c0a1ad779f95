#pragma once

#include "Kit/Button.h"
#include "Kit/Image.h"
#include "Kit/LayoutOwner.h"
#include "Kit/TextField.h"
#include "Kit/ViewController.h"

#include <memory>
#include <optional>

namespace veltrane {

// "激活", the activation screen: the user types the 20-character code the company gave them and
// the device joins the management server named by the app's PList resource. Its layout and static
// texts come from the layout resource "SNViewController".
class SNViewController : public kit::ViewController, public kit::LayoutOwner {
public:
    static constexpr const char* layoutResourceName = "SNViewController";
    static constexpr const char* barImageName = "NavigationBar.png";
    static constexpr const char* wrongLengthMessage = "请输入20位激活码";

    SNViewController();

    void viewDidLoad() override;
    void setOutlet(const std::string& name, const std::shared_ptr<kit::View>& view) override;
    std::function<void(kit::Control&)> actionNamed(const std::string& name) override;

    // Joins with the typed code; a code of the wrong length is only answered with a message.
    void pressSN();
    // Leaves the screen, storing nothing.
    void pressSNCancel();
    void textFieldDoneEditing(kit::Control& field);

    std::shared_ptr<kit::TextField> txtSN() const { return _txtSN; }
    std::shared_ptr<kit::Button> bttnSN() const { return _bttnSN; }
    std::shared_ptr<kit::Button> cancleButton() const { return _cancleButton; }

private:
    void styleControls();
    void restoreBarAndLeave();

    std::shared_ptr<kit::TextField> _txtSN;
    std::shared_ptr<kit::Button> _bttnSN;
    std::shared_ptr<kit::Button> _cancleButton;
    // The bar's background before this screen changed it, put back when it leaves.
    std::optional<kit::Image> _previousBarImage;
};

} // namespace veltrane
