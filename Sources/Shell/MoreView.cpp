/*
 * Builds the three buttons of the More menu and stacks them in the bottom right corner. makeEntry
 * gives each button its size and contents but no position; layoutSubviews places them, and the
 * constructor calls it once so that they are in place from the start.
 */
#include "Shell/MoreView.h"

#include "Kit/ImageView.h"
#include "Kit/Label.h"

namespace veltrane {

using namespace kit;

namespace {

    // Two short entries and the tall one must add up to stackHeight, 34 + 34 + 42 = 110, or the
    // stack no longer ends at the bottom edge.
    constexpr double shortEntryHeight = 34;
    constexpr double tallEntryHeight = 42;
    constexpr Point iconCentre { 30, 17 };
    constexpr Point labelCentre { 65, 17 };

} // namespace

MoreView::MoreView(Rect frame)
    : TouchImageView(frame)
    , _apnButton(makeEntry(shortEntryHeight, "AboutCell.png", "Icon-Small.png", "Dravix", false))
    , _aboutButton(makeEntry(shortEntryHeight, "AboutCell.png", "About.png", "关于", true))
    , _settingButton(makeEntry(tallEntryHeight, "SettingCell.png", "Setting.png", "设置", true))
{
    setDown(true);
    setBackgroundColor(Color::white(0, 0.3));
    setUserInteractionEnabled(true);
    addSubview(_apnButton);
    addSubview(_aboutButton);
    addSubview(_settingButton);
    layoutSubviews();
}

std::shared_ptr<Button> MoreView::makeEntry(
    double height, const char* cellImage, const char* icon, const std::string& label, bool separator)
{
    auto button = make<Button>(ButtonType::Custom, Rect { 0, 0, buttonWidth, height });
    button->setBackgroundImage(Image::named(cellImage));
    auto iconView = make<ImageView>(Image::named(icon));
    iconView->setCenter(iconCentre);
    // The icon, label and line take no touches, so a finger on them still presses the button.
    iconView->setUserInteractionEnabled(false);
    button->addSubview(iconView);
    auto title = make<Label>();
    title->setText(label);
    title->setTextColor(Color::whiteColor());
    title->setBackgroundColor(Color::clearColor());
    // Sized to its text first, so that the centre set next applies to the final size.
    title->sizeToFit();
    title->setCenter(labelCentre);
    title->setUserInteractionEnabled(false);
    button->addSubview(title);
    // The line lies along the button's top edge, between it and the entry above; the first entry
    // has none above and goes without.
    if (separator) {
        auto line = make<ImageView>(Rect { 0, 0, buttonWidth, 1 });
        line->setImage(Image::named("AboutLine.png"));
        line->setUserInteractionEnabled(false);
        button->addSubview(line);
    }
    return button;
}

void MoreView::layoutSubviews()
{
    TouchImageView::layoutSubviews();
    Rect b = bounds();
    // In bounds of 320 by 411, x is 320 - 10 - 114 = 196 and the buttons start at 301, 335 and
    // 369, the last ending at 411.
    double x = b.width() - rightMargin - buttonWidth;
    double y = b.height() - stackHeight;
    for (const auto& button : { _apnButton, _aboutButton, _settingButton }) {
        button->setFrame({ x, y, buttonWidth, button->frame().height() });
        y += button->frame().height();
    }
}

} // namespace veltrane
