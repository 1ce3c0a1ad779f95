/*
 * Lays out a composer that shows the message read-only under a bar with cancel and send, and
 * reports how the user left it. Both buttons end in finish, which passes the outcome to the
 * delegate; the composer does not dismiss itself, so the presenter has to. Set the body and the
 * delegate before presenting, as the body label is filled once, in loadView.
 */
#include "Contacts/Screens/MessageComposeViewController.h"

#include "Kit/Application.h"
#include "Kit/Screen.h"
#include "Platform/TextMessaging.h"
#include "Platform/UrlEncoding.h"

namespace veltrane {

namespace {

    constexpr double barHeight = 44;
    constexpr double barButtonWidth = 60;
    constexpr double margin = 10;
    constexpr double bodyFontSize = 16;

} // namespace

bool MessageComposeViewController::canSendText()
{
    return TextMessaging::canSendText();
}

std::string MessageComposeViewController::addressFor(const std::string& body)
{
    // Encoding keeps the body in one piece: a bare "&" or "#" in it would otherwise end the value
    // early.
    return "sms:?body=" + UrlEncoding::encodeQueryValue(body);
}

void MessageComposeViewController::loadView()
{
    auto root = kit::make<kit::View>(kit::Screen::main().applicationFrame());
    root->setAutoresizingMask(kit::FlexibleSize);
    root->setBackgroundColor(kit::Color::whiteColor());
    double width = root->bounds().width();

    auto bar = kit::make<kit::View>(kit::Rect(0, 0, width, barHeight));
    bar->setAutoresizingMask(kit::FlexibleWidth);
    bar->setBackgroundColor(kit::Color::rgb255(0xf2, 0xf2, 0xf4));
    // The title takes what the two buttons leave: a bar 320 wide gives it 320 - 2 × 60 = 200,
    // starting at 60.
    auto title = kit::make<kit::Label>(kit::Rect(barButtonWidth, 0, width - 2 * barButtonWidth, barHeight));
    title->setText(titleText);
    title->setTextAlignment(kit::TextAlignment::Center);
    title->setFont(kit::Font::boldSystemFont(17));
    title->setBackgroundColor(kit::Color::clearColor());
    bar->addSubview(title);
    _cancelButton = makeBarButton(cancelTitle, 0, &MessageComposeViewController::cancel);
    _sendButton = makeBarButton(sendTitle, width - barButtonWidth, &MessageComposeViewController::send);
    // The flexible left margin keeps the send button at the right edge when the bar changes width.
    _sendButton->setAutoresizingMask(kit::FlexibleLeftMargin);
    bar->addSubview(_cancelButton);
    bar->addSubview(_sendButton);
    root->addSubview(bar);

    // The height starts at 0 because it depends on how the text wraps; it is measured below, once
    // the font, line limit and text are set.
    _bodyLabel = kit::make<kit::Label>(kit::Rect(margin, barHeight + margin, width - 2 * margin, 0));
    _bodyLabel->setAutoresizingMask(kit::FlexibleWidth);
    // Zero lifts the line limit, so a long body wraps instead of being cut off.
    _bodyLabel->setNumberOfLines(0);
    _bodyLabel->setFont(kit::Font::systemFont(bodyFontSize));
    _bodyLabel->setText(_body);
    kit::Rect frame = _bodyLabel->frame();
    // Measured against the label's own width, so the height fits the wrapped text.
    frame.size.height = _bodyLabel->textSize(frame.width()).height;
    _bodyLabel->setFrame(frame);
    root->addSubview(_bodyLabel);
    setView(root);
}

std::shared_ptr<kit::Button> MessageComposeViewController::makeBarButton(
    const char* title, double x, void (MessageComposeViewController::*action)())
{
    auto button = kit::make<kit::Button>(kit::ButtonType::Custom);
    button->setFrame(kit::Rect(x, 0, barButtonWidth, barHeight));
    button->setTitle(title);
    button->setTitleColor(kit::Color::rgb255(0x1f, 0x5f, 0xbf));
    button->setTitleColor(kit::Color::lightGrayColor(), kit::ControlStateHighlighted);
    button->addAction(weakAction(action), kit::ControlEventTouchUpInside);
    return button;
}

void MessageComposeViewController::send()
{
    // Sent means that the opener accepted the address, not that the message has gone out; the user
    // may still drop it in the messaging program.
    bool handedOn = kit::Application::shared().openURL(addressFor(_body));
    finish(handedOn ? MessageComposeResult::Sent : MessageComposeResult::Failed);
}

void MessageComposeViewController::cancel()
{
    finish(MessageComposeResult::Cancelled);
}

void MessageComposeViewController::finish(MessageComposeResult result)
{
    // The delegate is held weakly, so if the presenter is gone the result is dropped.
    if (auto delegate = _delegate.lock())
        delegate->didFinishWithResult(*this, result);
}

} // namespace veltrane
