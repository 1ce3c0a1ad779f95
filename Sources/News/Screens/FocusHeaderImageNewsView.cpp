/*
 * Builds the picture of each carousel page and places the page dots. The picture carries its
 * caption band as a subview, and the dots are lifted by the same band height, so both must keep
 * using captionHeight.
 */
#include "News/Screens/FocusHeaderImageNewsView.h"

#include "Kit/Label.h"
#include "Widgets/SuperPageControl.h"

namespace veltrane {

namespace {

    std::shared_ptr<kit::View> captionBand(kit::Rect page, const std::string& title)
    {
        // The band covers the bottom of the page: on a page 320 by 180 it starts at y 148 and is
        // 32 high. The flexible top margin below keeps it at the bottom when the page grows.
        kit::Rect frame { 0, page.height() - FocusHeaderImageNewsView::captionHeight, page.width(),
            FocusHeaderImageNewsView::captionHeight };
        auto band = kit::make<kit::ImageView>(kit::Image::named("DescFrame.png"));
        band->setFrame(frame);
        band->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleTopMargin);
        // With interaction off, a tap on the headline falls through to the page underneath.
        band->setUserInteractionEnabled(false);
        auto label = kit::make<kit::Label>(kit::Rect { 0, 0, frame.width(), frame.height() });
        label->setAutoresizingMask(kit::FlexibleSize);
        label->setText(title);
        label->setFont(kit::Font::systemFont(FocusHeaderImageNewsView::captionFontSize));
        label->setTextColor(kit::Color::whiteColor());
        label->setBackgroundColor(kit::Color::rgb(0, 0, 0, 0.3));
        label->setLineBreakMode(kit::LineBreakMode::WordWrap);
        label->setNumberOfLines(0);
        band->addSubview(label);
        return band;
    }

} // namespace

std::shared_ptr<DelayImageView> FocusHeaderImageNewsView::pictureForEntry(const PlistValue& entry, kit::Rect frame)
{
    auto picture = kit::make<DelayImageView>(frame);
    std::string photo = entry.textAt("photosPath");
    if (photo.empty())
        picture->setImage(kit::Image::named("NewsHeader.png"));
    else
        picture->setUrl(photo);
    picture->addSubview(captionBand(frame, entry.textAt("title")));
    return picture;
}

void FocusHeaderImageNewsView::placeDots(PageControlScrollView& scrollView)
{
    // Aligning comes first, because the frame read afterwards supplies the x that is kept; only y
    // is replaced. With bounds 180 high and dots 20 high, y is 180 - 32 - 20 = 128.
    scrollView.alignDotsToRight();
    auto dots = scrollView.pageCtrl();
    kit::Rect frame = dots->frame();
    dots->setFrame(
        { frame.x(), scrollView.bounds().height() - captionHeight - frame.height(), frame.width(), frame.height() });
}

} // namespace veltrane
