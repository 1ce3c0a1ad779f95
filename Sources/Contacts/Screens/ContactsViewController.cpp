/*
 * Holds the two contacts pages and swaps their views inside one content view as the switch is
 * tapped. A tap goes to onButtonTapped, which updates both buttons, and on to onSelectionChanged,
 * which hides the old page and shows the new one. Both pages live as long as this screen, so
 * switching back returns to the same page object. Index 0 is the personal page and 1 the company
 * page; the buttons, the array and the typed accessors all depend on that order.
 */
#include "Contacts/Screens/ContactsViewController.h"

#include "Contacts/Screens/CompanyContactsViewController.h"
#include "Contacts/Screens/PersonalContactsController.h"
#include "Kit/Image.h"
#include "Kit/ImageView.h"
#include "Kit/Screen.h"

namespace veltrane {

ContactsViewController::ContactsViewController()
    : ContactsViewController(kit::make<PersonalContactsController>(), kit::make<CompanyContactsViewController>())
{
}

// Both pages must be non-null, since each is registered as a child and later dereferenced. The
// default constructor delegates here with pages of its own.
ContactsViewController::ContactsViewController(
    std::shared_ptr<PersonalContactsController> personal, std::shared_ptr<CompanyContactsViewController> company)
    : _controllers { std::move(personal), std::move(company) }
{
    // The pages are children: the one shown gets the tab's appearance calls, both its memory warnings.
    for (auto& page : _controllers)
        addChildViewController(page);
}

std::shared_ptr<PersonalContactsController> ContactsViewController::personalPage() const
{
    // The unchecked cast holds because the constructor's parameter types fix what each slot
    // contains.
    return std::static_pointer_cast<PersonalContactsController>(_controllers[0]);
}

std::shared_ptr<CompanyContactsViewController> ContactsViewController::companyPage() const
{
    return std::static_pointer_cast<CompanyContactsViewController>(_controllers[1]);
}

void ContactsViewController::loadView()
{
    auto root = kit::make<kit::View>(kit::Screen::main().applicationFrame());
    root->setAutoresizingMask(kit::FlexibleSize);
    root->setBackgroundColor(kit::Color::whiteColor());
    // Behind everything else: the active page's view lives here.
    _contentViewForController = kit::make<kit::View>(root->bounds());
    _contentViewForController->setAutoresizingMask(kit::FlexibleSize);
    root->addSubview(_contentViewForController);
    setView(root);
}

void ContactsViewController::viewDidLoad()
{
    BaseController::viewDidLoad();
    makeSwitch();
    // The company page gets its link to this screen before a tap can bring it up.
    companyPage()->setNavigationController(*this);
    // No page is active yet, so this skips the hiding step and shows the personal page.
    onSelectionChanged(0);
}

void ContactsViewController::makeSwitch()
{
    auto background = kit::make<kit::ImageView>(kit::Image::named("SegmentBackground.png"));
    background->setUserInteractionEnabled(true);
    _leftButton = makeSwitchButton("个人通迅录", "Left.png", 0);
    // The right button starts at its own image's width: with two images 100 wide, the buttons
    // cover 0 to 100 and 100 to 200.
    _rightButton = makeSwitchButton("企业通迅录", "Right.png", kit::Image::named("Right.png").size().width);
    background->addSubview(_leftButton);
    background->addSubview(_rightButton);
    // Set by hand to match the page viewDidLoad shows first, because onSelectionChanged does not
    // touch the buttons.
    _leftButton->setSelected(true);
    navigationItem().setTitleView(background);
}

std::shared_ptr<kit::Button> ContactsViewController::makeSwitchButton(
    const char* title, const char* selectedImage, double x)
{
    kit::Image image = kit::Image::named(selectedImage);
    auto button = kit::make<kit::Button>(kit::ButtonType::Custom);
    button->setFrame(kit::Rect(x, 0, image.size().width, image.size().height));
    button->setBackgroundImage(image, kit::ControlStateSelected);
    button->setTitle(title);
    button->titleLabel()->setFont(kit::Font::systemFont(switchFontSize));
    // The screen owns the button and the button owns this action, so a strong pointer here would
    // form a cycle and neither would be freed.
    std::weak_ptr<ViewController> weak = weak_from_this();
    button->addAction(
        [weak](kit::Control& sender) {
            if (auto screen = std::dynamic_pointer_cast<ContactsViewController>(weak.lock()))
                screen->onButtonTapped(sender);
        },
        kit::ControlEventTouchUpInside);
    return button;
}

void ContactsViewController::onButtonTapped(kit::Control& button)
{
    // Tapping the half already selected changes nothing.
    if (button.isSelected())
        return;
    // The sender is compared by address; whatever is not the left button counts as the right one.
    bool left = &button == _leftButton.get();
    _leftButton->setSelected(left);
    _rightButton->setSelected(!left);
    onSelectionChanged(left ? 0 : 1);
}

void ContactsViewController::onSelectionChanged(int index)
{
    // An index other than 0 or 1 makes at() throw std::out_of_range; a negative one turns into a
    // huge unsigned number and fails the same way.
    auto next = _controllers.at(static_cast<std::size_t>(index));
    auto current = _activeViewController.lock();
    if (current == next)
        return;
    // The old page is hidden before the new one is shown, so the two do not share the content
    // view. On the first call there is none to hide.
    if (current)
        hideChildViewController(*current);
    _activeViewController = next;
    // The page keeps its own x and width and gets the tab's whole height, from the top.
    kit::Rect frame = next->view()->frame();
    showChildViewController(
        *next, *_contentViewForController, kit::Rect(frame.x(), 0, frame.width(), view()->bounds().height()));
}

} // namespace veltrane
