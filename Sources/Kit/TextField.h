#pragma once

#include "Kit/Control.h"
#include "Kit/Font.h"
#include "Kit/Image.h"
#include "Kit/Label.h"
#include "Kit/TextInput.h"

#include <memory>
#include <string>

namespace veltrane::kit {

class TextField;

enum class KeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress
};
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };
enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextAutocorrection { Default, No, Yes };
enum class TextAutocapitalization { None, Words, Sentences, AllCharacters };

// Every call is optional.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) { }
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) { }
    // `replacement` is about to replace `length` bytes at `location` of the text.
    virtual bool shouldChangeCharactersInRange(TextField&, std::size_t, std::size_t, const std::string&)
    {
        return true;
    }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

// One line of editable text. A tap focuses it; typed text arrives through the window. The number pad
// only types digits. Return asks the delegate, then sends "editing did end on exit".
class TextField : public Control, public TextInput {
public:
    TextField();
    explicit TextField(Rect frame);
    const char* className() const override { return "TextField"; }

    const std::string& text() const { return _text; }
    // Setting the text from code sends no action.
    void setText(std::string text);
    const std::string& placeholder() const { return _placeholder; }
    void setPlaceholder(std::string placeholder);
    const Font& font() const { return _font; }
    void setFont(Font font);
    Color textColor() const { return _textColor; }
    void setTextColor(Color color) { setDrawnValue(_textColor, color); }
    TextAlignment textAlignment() const { return _alignment; }
    void setTextAlignment(TextAlignment alignment) { setDrawnValue(_alignment, alignment); }
    TextBorderStyle borderStyle() const { return _borderStyle; }
    void setBorderStyle(TextBorderStyle style) { setDrawnValue(_borderStyle, style); }
    bool isSecureTextEntry() const { return _secure; }
    void setSecureTextEntry(bool secure) { setDrawnValue(_secure, secure); }
    KeyboardType keyboardType() const { return _keyboardType; }
    void setKeyboardType(KeyboardType type) { _keyboardType = type; }
    // The most characters the field holds (0: no limit); typing past it keeps what fits.
    std::size_t maximumLength() const { return _maximumLength; }
    void setMaximumLength(std::size_t characters) { _maximumLength = characters; }
    ReturnKeyType returnKeyType() const { return _returnKeyType; }
    void setReturnKeyType(ReturnKeyType type) { _returnKeyType = type; }
    TextAutocorrection autocorrectionType() const { return _autocorrection; }
    void setAutocorrectionType(TextAutocorrection type) { _autocorrection = type; }
    TextAutocapitalization autocapitalizationType() const { return _autocapitalization; }
    void setAutocapitalizationType(TextAutocapitalization type) { _autocapitalization = type; }
    bool clearsOnBeginEditing() const { return _clearsOnBeginEditing; }
    void setClearsOnBeginEditing(bool clears) { _clearsOnBeginEditing = clears; }
    const Image& background() const { return _background; }
    void setBackground(Image image) { setDrawnValue(_background, std::move(image)); }

    std::weak_ptr<TextFieldDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { _delegate = std::move(delegate); }

    bool isEditing() const { return _editing; }
    // What is drawn: the text (dots when secure), or nothing when empty (the placeholder shows).
    std::string displayText() const;

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    void touchesEnded(const Touch& touch) override;

    // TextInput
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void returnKeyPressed() override;
    void didTakeFocus() override;
    void didResignFocus() override;

private:
    bool accepts(const std::string& typed) const;
    // The start of `typed` that still fits under the maximum length.
    std::string fittingPart(const std::string& typed) const;

    std::string _text;
    std::string _placeholder;
    Font _font = Font::systemFont(17);
    Color _textColor = Color::blackColor();
    TextAlignment _alignment = TextAlignment::Left;
    TextBorderStyle _borderStyle = TextBorderStyle::None;
    bool _secure = false;
    KeyboardType _keyboardType = KeyboardType::Default;
    std::size_t _maximumLength = 0;
    ReturnKeyType _returnKeyType = ReturnKeyType::Default;
    TextAutocorrection _autocorrection = TextAutocorrection::Default;
    TextAutocapitalization _autocapitalization = TextAutocapitalization::Sentences;
    bool _clearsOnBeginEditing = false;
    Image _background;
    std::weak_ptr<TextFieldDelegate> _delegate;
    bool _editing = false;
};

} // namespace veltrane::kit
