#include "Notifications/Screens/MessageView.h"

#include "Notifications/NotificationFeed.h"

namespace veltrane {

MessageView::MessageView(kit::Rect frame, DataLoader& loader)
    : kit::View(frame)
    , _loader(loader)
{
    auto bell = kit::Image::named("Notification.png");
    _button = kit::make<kit::Button>(kit::ButtonType::Custom);
    _button->setImage(bell);
    _button->setFrame({ 0, 0, bell.size().width, bell.size().height });
    _button->setCenter({ frame.width() / 2, frame.height() / 2 });
    addSubview(_button);

    _badge = kit::make<kit::ImageView>(kit::Image::named("NumBackground.png"));
    _badge->setCenter({ _button->frame().maxX(), _button->frame().minY() });
    _badge->setHidden(true);
    addSubview(_badge);

    _countLabel = kit::make<kit::Label>();
    _countLabel->setFont(kit::Font::boldSystemFont(countFontSize));
    _countLabel->setTextColor(kit::Color::whiteColor());
    _countLabel->setTextAlignment(kit::TextAlignment::Center);
    _countLabel->setBackgroundColor(kit::Color::clearColor());
    addSubview(_countLabel);
    placeCountLabel();
}

std::shared_ptr<MessageView> MessageView::messageView(DataLoader& loader)
{
    return kit::make<MessageView>(kit::Rect { 0, 0, side, side }, loader);
}

void MessageView::onGetNotificationList()
{
    int unread = NotificationFeed::unreadCount(_loader);
    _countLabel->setText(unread > 0 ? std::to_string(unread) : std::string());
    placeCountLabel();
    _badge->setHidden(unread <= 0);
    setNeedsLayout();
}

void MessageView::didMoveToSuperview()
{
    kit::View::didMoveToSuperview();
    if (!superview()) {
        _observation.reset();
        return;
    }
    onGetNotificationList();
    if (_observation.isActive())
        return;
    std::weak_ptr<kit::View> weak = weak_from_this();
    _observation = NotificationFeed::observeChanges([weak] {
        if (auto bell = std::static_pointer_cast<MessageView>(weak.lock()))
            bell->onGetNotificationList();
    });
}

void MessageView::layoutSubviews()
{
    kit::View::layoutSubviews();
    placeCountLabel();
}

// The count sits one point left of and above the badge's centre, which its artwork draws off-centre.
void MessageView::placeCountLabel()
{
    _countLabel->sizeToFit();
    kit::Point badge = _badge->center();
    _countLabel->setCenter({ badge.x - 1, badge.y - 1 });
}

} // namespace veltrane
