/*
 * Declares a bar that shows a text field and passes text, placeholder and keyboard focus straight
 * to it. The bar keeps no copy of the text, so the field is the one place it lives. Editing events
 * come back through a small relay and go on to a weakly held delegate.
 */
#pragma once

#include "Kit/Button.h"
#include "Kit/TextField.h"
#include "Kit/View.h"

#include <memory>
#include <string>

namespace veltrane::kit {

class SearchBar;

// Every call is optional.
class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual void searchBarTextDidBeginEditing(SearchBar&) { }
    virtual void searchBarTextDidEndEditing(SearchBar&) { }
    // The string is read from the field when its change event arrives.
    virtual void textDidChange(SearchBar&, const std::string&) { }
    virtual void searchBarSearchButtonClicked(SearchBar&) { }
    virtual void searchBarCancelButtonClicked(SearchBar&) { }
};

// A search field in a bar: return is the search button.
class SearchBar : public View {
public:
    static constexpr double standardHeight = 44;

    SearchBar();
    explicit SearchBar(Rect frame);
    ~SearchBar() override;
    const char* className() const override { return "SearchBar"; }

    const std::string& text() const { return _field->text(); }
    void setText(std::string text) { _field->setText(std::move(text)); }
    const std::string& placeholder() const { return _field->placeholder(); }
    void setPlaceholder(std::string placeholder) { _field->setPlaceholder(std::move(placeholder)); }
    std::optional<Color> tintColor() const { return _tint; }
    // The bar's colour; nothing for the standard one.
    void setTintColor(std::optional<Color> color);

    std::weak_ptr<SearchBarDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { _delegate = std::move(delegate); }

    // Shared ownership: a caller that keeps this pointer can keep the field alive after the bar is
    // destroyed.
    std::shared_ptr<TextField> textField() const { return _field; }
    // Focus belongs to the field, so the result is the field's answer.
    bool becomeFirstResponder() override { return _field->becomeFirstResponder(); }
    bool resignFirstResponder() override { return _field->resignFirstResponder(); }

    void layoutSubviews() override;

private:
    // Routes the field's events to the bar without the field owning the bar.
    struct Relay {
        // Null until the constructor body sets it and again once the destructor runs, so handlers
        // test it before use.
        SearchBar* bar = nullptr;
    };
    void wireField();
    static Color standardColor();

    std::shared_ptr<TextField> _field;
    std::shared_ptr<Button> _cancelButton;
    // Created by this initializer, so it exists before the constructor body fills it in and wires
    // the field.
    std::shared_ptr<Relay> _relay = std::make_shared<Relay>();
    std::optional<Color> _tint;
    std::weak_ptr<SearchBarDelegate> _delegate;
};

} // namespace veltrane::kit
