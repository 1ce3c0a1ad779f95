/*
 * Shows one directory entry and carries out its four actions. The layout hands over labels and
 * buttons through setOutlet and asks actionNamed for the handlers; viewDidLoad then fills the
 * labels from the contact dictionary, so setDictContact has to come before the view loads. From
 * then on the labels are the source: calling, texting, sharing and adding read their text, not the
 * dictionary. A missing label counts as empty text throughout.
 */
#include "Contacts/Screens/ContactsSubViewController.h"

#include "Kit/Application.h"
#include "Kit/Image.h"
#include "Kit/ImageView.h"
#include "Platform/AddressBook.h"
#include "Platform/AddressBookProperty.h"
#include "Platform/Log.h"
#include "Widgets/TextOverlay.h"

namespace veltrane {

ContactsSubViewController::ContactsSubViewController()
{
    // The name is set at construction so that it is in place before loadView runs.
    setLayoutName(layoutResource);
}

void ContactsSubViewController::loadView()
{
    ViewController::loadView();
    // The picture fills the screen behind everything the layout holds.
    auto background = kit::make<kit::ImageView>(view()->bounds());
    background->setImage(kit::Image::named("Background01.png"));
    background->setAutoresizingMask(kit::FlexibleSize);
    // Index 0 puts the picture beneath the views already there; appended at the end it would cover
    // them.
    view()->insertSubview(background, 0);
}

void ContactsSubViewController::setOutlet(const std::string& name, const std::shared_ptr<kit::View>& view)
{
    // Both casts are tried up front and give null for the wrong kind of view. A name bound to an
    // unexpected type therefore leaves its member null, which the label readers and viewDidLoad
    // allow for.
    auto label = std::dynamic_pointer_cast<kit::Label>(view);
    auto button = std::dynamic_pointer_cast<kit::Button>(view);
    if (name == "lblName")
        _lblName = label;
    else if (name == "lblPhone")
        _lblPhone = label;
    else if (name == "lblEmail")
        _lblEmail = label;
    else if (name == "bttnPhone")
        _bttnPhone = button;
    else if (name == "bttnSMS")
        _bttnSMS = button;
    else if (name == "bttnSend")
        _bttnSend = button;
    else if (name == "bttnAdd")
        _bttnAdd = button;
}

std::function<void(kit::Control&)> ContactsSubViewController::actionNamed(const std::string& name)
{
    // Action names may carry a trailing colon, as selectors with an argument do: "bttnSMS:" and
    // "bttnSMS" reach the same handler.
    std::string bare = name.ends_with(':') ? name.substr(0, name.size() - 1) : name;
    if (bare == "bttnPhone")
        return weakAction(&ContactsSubViewController::bttnPhone);
    if (bare == "bttnSMS")
        return weakAction(&ContactsSubViewController::bttnSMS);
    if (bare == "bttnSend")
        return weakAction(&ContactsSubViewController::bttnSend);
    if (bare == "bttnAdd")
        return weakAction(&ContactsSubViewController::bttnAdd);
    // An unknown name yields an empty function, which a caller must test before calling.
    return {};
}

void ContactsSubViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    for (const auto& button : { _bttnPhone, _bttnSMS, _bttnSend, _bttnAdd })
        if (button)
            button->setTitleColor(kit::Color::greenColor(), kit::ControlStateHighlighted);
    const std::pair<std::shared_ptr<kit::Label>, const char*> fields[]
        = { { _lblName, "name" }, { _lblPhone, "phone" }, { _lblEmail, "email" } };
    for (const auto& [label, key] : fields) {
        if (!label)
            continue;
        // Text first, then size: sizeToFit measures what the label holds at that moment.
        label->setText(_dictContact.textAt(key));
        label->sizeToFit();
    }
    setTitle(titleText);
}

std::string ContactsSubViewController::sharedEntryText() const
{
    auto textOf = [](const std::shared_ptr<kit::Label>& label) { return label ? label->text() : std::string(); };
    // For Li, 123 and a@b the text is "Name:Li", "Phone:123" and "Email:a@b" on three lines, with
    // no line break at the end. A missing value keeps its caption.
    return "Name:" + textOf(_lblName) + "\nPhone:" + textOf(_lblPhone) + "\nEmail:" + textOf(_lblEmail);
}

void ContactsSubViewController::bttnPhone()
{
    // An invisible page makes the handset offer the call and come back to the app afterwards.
    if (!_callWebView) {
        // Created on the first call and reused afterwards, so repeated taps do not pile up hidden
        // views.
        _callWebView = kit::make<kit::WebView>(kit::Rect(0, 0, 0, 0));
        _callWebView->setHidden(true);
        view()->addSubview(_callWebView);
    }
    _callWebView->loadRequest("tel:" + (_lblPhone ? _lblPhone->text() : std::string()));
}

void ContactsSubViewController::bttnSMS()
{
    kit::Application::shared().openURL("sms://" + (_lblPhone ? _lblPhone->text() : std::string()));
}

void ContactsSubViewController::bttnSend()
{
    // Where texting is not possible the tap does nothing, and no composer is built.
    if (!MessageComposeViewController::canSendText())
        return;
    auto composer = kit::make<MessageComposeViewController>();
    composer->setBody(sharedEntryText());
    // The composer keeps its delegate weakly, so this screen and the composer do not hold each
    // other alive.
    composer->setMessageComposeDelegate(self<MessageComposeViewControllerDelegate>());
    presentModalViewController(composer, true);
}

// Sent, failed and cancelled are treated alike: the composer is dismissed and the result is not
// shown.
void ContactsSubViewController::didFinishWithResult(MessageComposeViewController&, MessageComposeResult)
{
    dismissModalViewControllerAnimated(true);
}

void ContactsSubViewController::bttnAdd()
{
    TextOverlay::show(addToBook(), *this);
}

std::string ContactsSubViewController::addToBook()
{
    std::string reason;
    // A refused or failed open leaves no book, and its reason goes to the log while the user gets
    // the general message.
    auto book = AddressBook::open(&reason);
    if (!book) {
        Log::warning("address book: " + reason);
        return bookUnavailableMessage;
    }
    std::string name = _lblName ? _lblName->text() : std::string();
    std::string phone = _lblPhone ? _lblPhone->text() : std::string();
    // A second tap, or a colleague added before, must not make a second copy of the person.
    if (book->holdsPerson(kABPersonLastNameProperty, name, kABPersonPhoneProperty, phone))
        return alreadyAddedMessage;
    AddressBookPerson person;
    // The directory gives one name text; it goes whole into the last name.
    person.setValue(kABPersonLastNameProperty, PlistValue(name));
    // Phone and e-mail are lists of labelled values, so each single text is wrapped as a
    // one-element list. An empty text is stored as an entry too.
    person.setEntries(kABPersonPhoneProperty, { { kABPersonPhoneMainLabel, PlistValue(phone) } });
    person.setEntries(
        kABPersonEmailProperty, { { kABWorkLabel, PlistValue(_lblEmail ? _lblEmail->text() : std::string()) } });
    // A failed add gives the user the same message as a book that would not open; the log tells
    // the two apart.
    if (!book->addPerson(person)) {
        Log::warning("address book: the directory's person could not be added");
        return bookUnavailableMessage;
    }
    return addedMessage;
}

} // namespace veltrane
