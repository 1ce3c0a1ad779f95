/*
 * Draws one tab from three layers, added back to front: highlight, icon, title. The constructor
 * sets what stays fixed, refresh sets what depends on the selected state, and layoutSubviews
 * places the layers whenever the size changes.
 */
#include "Shell/BCTab.h"

#include "Kit/Image.h"

namespace veltrane {

using namespace kit;

BCTab::BCTab(const std::string& iconImageName, const std::string& highlightImageName, const std::string& title)
    : Button(ButtonType::Custom)
    , _tabTitle(title)
    , _iconImageName(iconImageName)
    , _background(make<ImageView>(Image::named(highlightImageName)))
    , _icon(make<ImageView>())
    , _title(make<Label>())
{
    setAdjustsImageWhenHighlighted(false);
    _background->setContentMode(ContentMode::ScaleToFill);
    // None of the three layers takes touches, so a touch anywhere on them belongs to the tab
    // itself.
    _background->setUserInteractionEnabled(false);
    _icon->setContentMode(ContentMode::ScaleAspectFit);
    _icon->setAlpha(iconOpacity);
    _icon->setUserInteractionEnabled(false);
    _title->setText(title);
    _title->setFont(Font::systemFont(titleFontSize));
    _title->setTextAlignment(TextAlignment::Center);
    _title->setBackgroundColor(Color::clearColor());
    _title->setUserInteractionEnabled(false);
    addSubview(_background);
    addSubview(_icon);
    addSubview(_title);
    refresh();
}

void BCTab::setSelected(bool selected)
{
    // The base class goes first because refresh reads the new state back through isSelected.
    Button::setSelected(selected);
    refresh();
}

void BCTab::setHighlighted(bool)
{
    // A finger on the tab leaves its look alone.
}

void BCTab::refresh()
{
    bool selected = isSelected();
    _background->setHidden(!selected);
    _icon->setImage(Image::named(_iconImageName + (selected ? "_selected.png" : ".png")));
    _title->setTextColor(selected ? Color::whiteColor() : Color::grayColor());
}

void BCTab::layoutSubviews()
{
    Button::layoutSubviews();
    Rect b = bounds();
    _background->setFrame(b);
    _icon->setFrame(iconInsets.apply(b));
    // On a tab 80 wide and 49 high the title is 76 wide and runs from 33 to 48, one point above
    // the bottom edge.
    _title->setFrame({ 2, b.height() - 16, b.width() - 4, 15 });
}

} // namespace veltrane
