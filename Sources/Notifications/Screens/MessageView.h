#pragma once

#include "Core/DataLoader.h"
#include "Kit/Button.h"
#include "Kit/ImageView.h"
#include "Kit/Label.h"
#include "Platform/NotificationCenter.h"

#include <memory>

namespace veltrane {

// The bell of the area screens' navigation bars, with a badge of the unread notices. While it is
// in a view it recounts on every change of the notification list; removed, it stops listening.
class MessageView : public kit::View {
public:
    MessageView(kit::Rect frame, DataLoader& loader);
    // A bell of 40 x 40 points.
    static std::shared_ptr<MessageView> messageView(DataLoader& loader = DataLoader::loader());
    const char* className() const override { return "MessageView"; }

    // The only interactive part; its owner decides what a tap does.
    const std::shared_ptr<kit::Button>& button() const { return _button; }
    const std::shared_ptr<kit::ImageView>& badgeView() const { return _badge; }
    const std::shared_ptr<kit::Label>& countLabel() const { return _countLabel; }
    bool isObserving() const { return _observation.isActive(); }

    // Counts the unread notices again and shows the badge for a count above 0.
    void onGetNotificationList();

    void didMoveToSuperview() override;
    void layoutSubviews() override;

    static constexpr double side = 40;
    static constexpr double countFontSize = 8;

private:
    void placeCountLabel();

    DataLoader& _loader;
    std::shared_ptr<kit::Button> _button;
    std::shared_ptr<kit::ImageView> _badge;
    std::shared_ptr<kit::Label> _countLabel;
    NotificationCenter::Token _observation;
};

} // namespace veltrane
