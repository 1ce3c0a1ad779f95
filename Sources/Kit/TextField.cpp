/*
 * Holds a line of UTF-8 text and edits it at its end only. Typed text is cut to the maximum
 * length, checked against the keyboard type and offered to the delegate before it is stored and
 * the change event is sent. Typing, deleting and return work only between didTakeFocus and
 * didResignFocus, which switch the editing flag.
 */
#include "Kit/TextField.h"

#include "Kit/Window.h"

namespace veltrane::kit {

namespace {
    // Removes the last UTF-8 code point.
    void popCodePoint(std::string& text)
    {
        if (text.empty())
            return;
        // Steps back over continuation bytes to the lead byte. For "a€", four bytes long, end goes
        // from 3 to 1 and "a" remains.
        std::size_t end = text.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        text.erase(end);
    }
} // namespace

TextField::TextField() = default;

TextField::TextField(Rect frame)
    : Control(frame)
{
}

void TextField::setText(std::string text)
{
    _text = std::move(text);
    setNeedsDisplay();
}

void TextField::setPlaceholder(std::string placeholder)
{
    _placeholder = std::move(placeholder);
    setNeedsDisplay();
}

void TextField::setFont(Font font)
{
    _font = std::move(font);
    setNeedsDisplay();
}

std::string TextField::displayText() const
{
    if (!_secure)
        return _text;
    std::string dots;
    // One dot per code point, not per byte: "aé" is three bytes but gives two dots.
    for (unsigned char c : _text)
        if ((c & 0xC0) != 0x80)
            dots += "\u25CF";
    return dots;
}

bool TextField::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    if (auto d = _delegate.lock(); d && !d->textFieldShouldBeginEditing(*this))
        return false;
    return Control::becomeFirstResponder();
}

bool TextField::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    if (auto d = _delegate.lock(); d && !d->textFieldShouldEndEditing(*this))
        return false;
    return Control::resignFirstResponder();
}

void TextField::touchesEnded(const Touch& touch)
{
    // Worked out before the base class handles the touch, so the answer does not depend on what
    // that changes.
    bool inside = touchIsInside(touch);
    Control::touchesEnded(touch);
    if (inside && isEnabled())
        becomeFirstResponder();
}

bool TextField::accepts(const std::string& typed) const
{
    if (_keyboardType != KeyboardType::NumberPad)
        return true;
    // All or nothing: a single other character, as in "12a", rejects the whole input.
    for (char c : typed)
        if (c < '0' || c > '9')
            return false;
    return true;
}

void TextField::insertText(const std::string& text)
{
    // Cut first, so only the part that fits is checked. With a maximum of 4, the text "123" and a
    // number pad, typing "4a" adds "4".
    std::string typed = fittingPart(text);
    if (!_editing || typed.empty() || !accepts(typed))
        return;
    auto keepAlive = weak_from_this().lock();
    if (auto d = _delegate.lock(); d && !d->shouldChangeCharactersInRange(*this, _text.size(), 0, typed))
        return;
    _text += typed;
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
}

std::string TextField::fittingPart(const std::string& typed) const
{
    if (_maximumLength == 0)
        return typed;
    // Characters are counted by their lead bytes; a continuation byte starts none.
    auto characters = [](const std::string& text, std::size_t limit) {
        std::size_t count = 0, index = 0;
        for (; index < text.size(); ++index)
            if ((static_cast<unsigned char>(text[index]) & 0xC0) != 0x80 && count++ == limit)
                break;
        return std::pair { count, index };
    };
    auto [held, unused] = characters(_text, _maximumLength);
    (void)unused;
    // setText does not enforce the maximum, so the text may already be longer than it.
    if (held >= _maximumLength)
        return {};
    return typed.substr(0, characters(typed, _maximumLength - held).second);
}

void TextField::deleteBackward()
{
    if (!_editing || _text.empty())
        return;
    std::string shorter = _text;
    // Done on a copy, so a refusal by the delegate leaves the text intact. For "aé" the delegate
    // is given location 1 and length 2.
    popCodePoint(shorter);
    if (auto d = _delegate.lock();
        d && !d->shouldChangeCharactersInRange(*this, shorter.size(), _text.size() - shorter.size(), ""))
        return;
    _text = std::move(shorter);
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
}

void TextField::returnKeyPressed()
{
    if (!_editing)
        return;
    auto keepAlive = weak_from_this().lock();
    bool shouldReturn = true;
    if (auto d = _delegate.lock())
        shouldReturn = d->textFieldShouldReturn(*this);
    if (!shouldReturn)
        return;
    // With no action registered for this event, return leaves the field focused.
    if (hasActions(ControlEventEditingDidEndOnExit)) {
        sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
        // The action may have moved the focus already (to the next field).
        if (isFirstResponder())
            resignFirstResponder();
    }
}

void TextField::didTakeFocus()
{
    _editing = true;
    // Cleared before the delegate is told, so it sees the empty text. No change event is sent for
    // this.
    if (_clearsOnBeginEditing)
        _text.clear();
    setNeedsDisplay();
    auto keepAlive = weak_from_this().lock();
    if (auto d = _delegate.lock())
        d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
}

void TextField::didResignFocus()
{
    // Switched off first, so input arriving from the callbacks below is ignored.
    _editing = false;
    setNeedsDisplay();
    auto keepAlive = weak_from_this().lock();
    if (auto d = _delegate.lock())
        d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
}

} // namespace veltrane::kit
