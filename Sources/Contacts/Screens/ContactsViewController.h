#pragma once

#include "Kit/Button.h"
#include "ScreenBase/BaseController.h"

#include <array>
#include <memory>

namespace veltrane {

class CompanyContactsViewController;
class PersonalContactsController;

// The contacts tab: a two-button switch in the navigation bar between the personal page (backup
// and restore) and the company directory. The page shown gets the tab's appearance calls.
class ContactsViewController : public BaseController {
public:
    ContactsViewController();
    // Tests hand in pages wired to their own loader and engine.
    ContactsViewController(
        std::shared_ptr<PersonalContactsController> personal, std::shared_ptr<CompanyContactsViewController> company);

    std::string iconImageName() const override { return "Contacts"; }
    void loadView() override;
    void viewDidLoad() override;

    void onButtonTapped(kit::Control& button);
    // Shows page 0 (personal) or 1 (company directory).
    void onSelectionChanged(int index);

    std::shared_ptr<kit::Button> leftButton() const { return _leftButton; }
    std::shared_ptr<kit::Button> rightButton() const { return _rightButton; }
    std::shared_ptr<kit::ViewController> activeViewController() const { return _activeViewController.lock(); }
    std::shared_ptr<PersonalContactsController> personalPage() const;
    std::shared_ptr<CompanyContactsViewController> companyPage() const;

    static constexpr double switchFontSize = 14;

private:
    void makeSwitch();
    std::shared_ptr<kit::Button> makeSwitchButton(const char* title, const char* selectedImage, double x);

    std::shared_ptr<kit::Button> _leftButton;
    std::shared_ptr<kit::Button> _rightButton;
    std::array<std::shared_ptr<kit::ViewController>, 2> _controllers;
    std::shared_ptr<kit::View> _contentViewForController;
    std::weak_ptr<kit::ViewController> _activeViewController;
};

} // namespace veltrane
