#pragma once

#include <string>

namespace veltrane::kit {

// What the window needs of a view that takes typed text (text fields, search bars).
class TextInput {
public:
    virtual ~TextInput() = default;
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
    virtual void returnKeyPressed() = 0;
    virtual void didTakeFocus() = 0;
    virtual void didResignFocus() = 0;
};

} // namespace veltrane::kit
