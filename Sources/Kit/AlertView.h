#pragma once

#include "Kit/Button.h"
#include "Kit/Label.h"
#include "Kit/View.h"

#include <memory>
#include <string>
#include <vector>

namespace veltrane::kit {

class AlertView;

// Every call is optional.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void clickedButtonAtIndex(AlertView&, int) { }
    virtual void didDismissWithButtonIndex(AlertView&, int) { }
};

// A modal question over the whole window: title, message and buttons. The cancel button, when
// there is one, has index 0 and the others follow in order. The window holds a shown alert; it is
// released once dismissed.
class AlertView : public View {
public:
    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
        std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});
    const char* className() const override { return "AlertView"; }

    const std::string& title() const { return _title; }
    const std::string& message() const { return _message; }
    int numberOfButtons() const { return static_cast<int>(_buttonTitles.size()); }
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return _cancelIndex; }
    std::weak_ptr<AlertViewDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { _delegate = std::move(delegate); }
    // Caller data, as screens keep a marker on their alerts.
    int tag() const { return View::tag(); }

    // Shows it over the key window (the dimmed cover takes every touch).
    void show();
    bool isVisible() const { return _visible; }
    void dismissWithClickedButtonIndex(int index, bool animated);
    std::shared_ptr<Button> buttonAtIndex(int index) const;
    std::shared_ptr<View> box() const { return _box; }

    void layoutSubviews() override;

private:
    void buttonTapped(int index);

    std::string _title;
    std::string _message;
    std::weak_ptr<AlertViewDelegate> _delegate;
    std::vector<std::string> _buttonTitles;
    int _cancelIndex = -1;
    std::shared_ptr<View> _box;
    std::shared_ptr<Label> _titleLabel;
    std::shared_ptr<Label> _messageLabel;
    std::vector<std::shared_ptr<Button>> _buttons;
    bool _visible = false;
};

} // namespace veltrane::kit
