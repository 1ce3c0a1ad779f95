/*
 * Declares a control that keeps its titles, colours and pictures in maps indexed by a mask of
 * control states, and shows them through one label and two image views. The current getters store
 * nothing: they pass the live state() mask to the per-state getters, so their answers follow every
 * change of enabled, selected or highlighted.
 */
#pragma once

#include "Kit/Control.h"
#include "Kit/Image.h"
#include "Kit/ImageView.h"
#include "Kit/Label.h"

#include <map>
#include <optional>

namespace veltrane::kit {

enum class ButtonType { Custom, RoundedRect, DetailDisclosure, InfoLight, InfoDark, ContactAdd };
// A push button with per-state titles, colours, images and background images. A state without its
// own value shows the normal state's.
class Button : public Control {
public:
    explicit Button(ButtonType type = ButtonType::Custom);
    Button(ButtonType type, Rect frame);
    const char* className() const override { return "Button"; }

    ButtonType buttonType() const { return _type; }

    void setTitle(std::string title, unsigned state = ControlStateNormal);
    void setTitleColor(Color color, unsigned state = ControlStateNormal);
    void setImage(Image image, unsigned state = ControlStateNormal);
    void setBackgroundImage(Image image, unsigned state = ControlStateNormal);
    std::string titleForState(unsigned state) const;
    Color titleColorForState(unsigned state) const;
    Image imageForState(unsigned state) const;
    Image backgroundImageForState(unsigned state) const;

    // The mask can combine states: a button both highlighted and selected asks for state 1 | 4 =
    // 5, not for either one alone.
    std::string currentTitle() const { return titleForState(state()); }
    Color currentTitleColor() const { return titleColorForState(state()); }
    Image currentImage() const { return imageForState(state()); }
    Image currentBackgroundImage() const { return backgroundImageForState(state()); }

    // The label and image view the button lays out; style them through these.
    std::shared_ptr<Label> titleLabel() const { return _titleLabel; }
    // Callers share ownership of the view, so a handle kept elsewhere can outlive the button.
    std::shared_ptr<ImageView> imageView() const { return _imageView; }
    std::shared_ptr<ImageView> backgroundView() const { return _backgroundView; }

    bool adjustsImageWhenHighlighted() const { return _adjustsImageWhenHighlighted; }
    // Stores the flag and nothing more; it asks for no layout or redraw by itself.
    void setAdjustsImageWhenHighlighted(bool flag) { _adjustsImageWhenHighlighted = flag; }

    // Control's touch handlers call these setters virtually, so highlighting caused by a finger
    // arrives here too, not just changes made by calling code.
    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    std::shared_ptr<View> hitTest(Point point) override;

private:
    // An optional result can tell a state without a value from one set to an empty title or a
    // clear colour.
    template <class T> static std::optional<T> lookup(const std::map<unsigned, T>& values, unsigned state);
    void refresh();

    ButtonType _type;
    std::map<unsigned, std::string> _titles;
    std::map<unsigned, Color> _titleColors;
    std::map<unsigned, Image> _images;
    std::map<unsigned, Image> _backgroundImages;
    std::shared_ptr<Label> _titleLabel;
    std::shared_ptr<ImageView> _imageView;
    std::shared_ptr<ImageView> _backgroundView;
    bool _adjustsImageWhenHighlighted = true;
};

} // namespace veltrane::kit
