#pragma once

#include "Contacts/Screens/MessageComposeViewController.h"
#include "Kit/Button.h"
#include "Kit/Label.h"
#include "Kit/LayoutOwner.h"
#include "Kit/ViewController.h"
#include "Kit/WebView.h"
#include "Platform/PlistDictionary.h"

#include <memory>

namespace veltrane {

// One person of the company directory: name, phone and e-mail, and four actions — call, text,
// share the entry by text message, add the person to the personal address book. The labels and
// buttons come from the screen's layout resource.
class ContactsSubViewController : public kit::ViewController,
                                  public kit::LayoutOwner,
                                  public MessageComposeViewControllerDelegate {
public:
    ContactsSubViewController();

    void setDictContact(PlistDictionary contact) { _dictContact = std::move(contact); }
    const PlistDictionary& dictContact() const { return _dictContact; }

    void loadView() override;
    void viewDidLoad() override;

    void bttnPhone();
    void bttnSMS();
    void bttnSend();
    // Adds the person to the personal book (once) and says what came of it.
    void bttnAdd();

    void setOutlet(const std::string& name, const std::shared_ptr<kit::View>& view) override;
    std::function<void(kit::Control&)> actionNamed(const std::string& name) override;
    void didFinishWithResult(MessageComposeViewController& composer, MessageComposeResult result) override;

    std::shared_ptr<kit::Label> lblName() const { return _lblName; }
    std::shared_ptr<kit::Label> lblPhone() const { return _lblPhone; }
    std::shared_ptr<kit::Label> lblEmail() const { return _lblEmail; }
    std::shared_ptr<kit::Button> bttnPhoneButton() const { return _bttnPhone; }
    std::shared_ptr<kit::Button> bttnSMSButton() const { return _bttnSMS; }
    std::shared_ptr<kit::Button> bttnSendButton() const { return _bttnSend; }
    std::shared_ptr<kit::Button> bttnAddButton() const { return _bttnAdd; }
    std::shared_ptr<kit::WebView> callWebView() const { return _callWebView; }

    // "Name:%@\nPhone:%@\nEmail:%@" from the three labels.
    std::string sharedEntryText() const;

    static constexpr const char* layoutResource = "ContactsSubViewController";
    static constexpr const char* titleText = "简介";
    static constexpr const char* addedMessage = "已添加到通讯录";
    static constexpr const char* alreadyAddedMessage = "通讯录中已有此联系人";
    static constexpr const char* bookUnavailableMessage = "无法写入通讯录";

private:
    std::string addToBook();

    PlistDictionary _dictContact;
    std::shared_ptr<kit::Label> _lblName;
    std::shared_ptr<kit::Label> _lblPhone;
    std::shared_ptr<kit::Label> _lblEmail;
    std::shared_ptr<kit::Button> _bttnPhone;
    std::shared_ptr<kit::Button> _bttnSMS;
    std::shared_ptr<kit::Button> _bttnSend;
    std::shared_ptr<kit::Button> _bttnAdd;
    std::shared_ptr<kit::WebView> _callWebView;
};

} // namespace veltrane
