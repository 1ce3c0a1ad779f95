/*
 * Stacks headline, byline, rule and body in a scroll view by measuring the two wrapping texts and
 * deriving each frame from the one above. Construction, a font change and a layout pass all end in
 * layoutItem, which also sets the content size, so the scrolling range follows the text.
 */
#include "News/Screens/NewsItemView.h"

#include "Kit/TextMeasurer.h"

#include <algorithm>

namespace veltrane {

namespace {

    std::shared_ptr<kit::Label> makeLabel(const std::optional<std::string>& text, kit::Color color)
    {
        auto label = kit::make<kit::Label>();
        label->setText(text.value_or(""));
        label->setTextColor(color);
        label->setBackgroundColor(kit::Color::clearColor());
        return label;
    }

    // Measures with the label's current font, so fonts must be set before laying out. The result
    // is capped at 1000, and longer text gets no more room than that.
    double wrappedHeight(const kit::Label& label, double width)
    {
        auto size = kit::TextMeasurer::sizeOfText(label.text(), label.font(), width);
        return std::min(size.height, NewsItemView::maximumTextHeight);
    }

} // namespace

NewsItemView::NewsItemView(NewsItem item, kit::Rect frame)
    : kit::ScrollView(frame)
    , _item(std::move(item))
{
    setBackgroundColor(kit::Color::whiteColor());
    titleLabel = makeLabel(_item.title, kit::Color::blackColor());
    titleLabel->setNumberOfLines(0);
    // The two spaces stay even when the source or the date is missing.
    authorLabel = makeLabel(_item.source.value_or("") + "  " + _item.pubDate.value_or(""), kit::Color::darkGrayColor());
    authorLabel->setAdjustsFontSizeToFitWidth(true);
    line = kit::make<kit::ImageView>(kit::Image::named("CellSepLine.png"));
    contentLabel = makeLabel(_item.description, kit::Color::blackColor());
    contentLabel->setNumberOfLines(0);
    contentLabel->setFont(kit::Font::systemFont(defaultBodyFontSize));
    for (const auto& view :
        std::initializer_list<std::shared_ptr<kit::View>> { titleLabel, authorLabel, line, contentLabel })
        addSubview(view);
    layoutItem();
}

void NewsItemView::setFontSize(double size)
{
    // Until the first call the headline and byline keep the label's default font; only the body
    // size varies with the argument.
    titleLabel->setFont(kit::Font::boldSystemFont(18));
    authorLabel->setFont(kit::Font::systemFont(14));
    contentLabel->setFont(kit::Font::systemFont(size));
    layoutItem();
}

void NewsItemView::layoutSubviews()
{
    // A new width wraps the texts differently, so the heights have to be measured again here.
    kit::ScrollView::layoutSubviews();
    layoutItem();
}

void NewsItemView::layoutItem()
{
    // For a width of 320 the text is 300 wide. A headline 44 high puts the byline at y 54, 240
    // wide, with its bottom at 84; the rule lies there and the body starts at 94. A body 200 high
    // ends at 294, giving a content height of 304.
    double width = bounds().width();
    double textWidth = width - 2 * margin;
    titleLabel->setFrame({ margin, margin, textWidth, wrappedHeight(*titleLabel, textWidth) });
    kit::Rect title = titleLabel->frame();
    authorLabel->setFrame({ margin, title.height() + margin, title.width() - bylineShortening, bylineHeight });
    double bylineBottom = authorLabel->frame().maxY();
    line->setFrame({ margin, bylineBottom, title.width(), 1 });
    contentLabel->setFrame({ margin, bylineBottom + margin, textWidth, wrappedHeight(*contentLabel, textWidth) });
    setContentSize({ width, contentLabel->frame().maxY() + margin });
}

} // namespace veltrane
