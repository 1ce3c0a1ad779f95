#pragma once

#include "Kit/Button.h"
#include "Kit/Label.h"
#include "Kit/ViewController.h"

#include <memory>
#include <string>

namespace veltrane {

class MessageComposeViewController;

enum class MessageComposeResult { Cancelled, Sent, Failed };

// Told when the user leaves the composer; the presenter dismisses it.
class MessageComposeViewControllerDelegate {
public:
    virtual ~MessageComposeViewControllerDelegate() = default;
    virtual void didFinishWithResult(MessageComposeViewController& composer, MessageComposeResult result) = 0;
};

// The text-message composer, presented modally: the message body with send and cancel. Sending
// hands an "sms:" address carrying the body to the platform's opener, whose messaging program
// does the sending.
class MessageComposeViewController : public kit::ViewController {
public:
    // Whether the handset can send text messages at all; the composer is offered only then.
    static bool canSendText();

    void setBody(std::string body) { _body = std::move(body); }
    const std::string& body() const { return _body; }
    void setMessageComposeDelegate(std::weak_ptr<MessageComposeViewControllerDelegate> delegate)
    {
        _delegate = std::move(delegate);
    }

    void loadView() override;
    void send();
    void cancel();

    // The address a send hands over: "sms:?body=" and the body, percent-encoded.
    static std::string addressFor(const std::string& body);

    std::shared_ptr<kit::Button> sendButton() const { return _sendButton; }
    std::shared_ptr<kit::Button> cancelButton() const { return _cancelButton; }
    std::shared_ptr<kit::Label> bodyLabel() const { return _bodyLabel; }

    static constexpr const char* titleText = "新信息";
    static constexpr const char* sendTitle = "发送";
    static constexpr const char* cancelTitle = "取消";

private:
    void finish(MessageComposeResult result);
    std::shared_ptr<kit::Button> makeBarButton(
        const char* title, double x, void (MessageComposeViewController::*action)());

    std::string _body;
    std::weak_ptr<MessageComposeViewControllerDelegate> _delegate;
    std::shared_ptr<kit::Button> _sendButton;
    std::shared_ptr<kit::Button> _cancelButton;
    std::shared_ptr<kit::Label> _bodyLabel;
};

} // namespace veltrane
