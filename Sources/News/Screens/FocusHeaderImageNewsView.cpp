#include "News/Screens/FocusHeaderImageNewsView.h"

#include "Kit/Label.h"
#include "Widgets/DelayImageView.h"

namespace veltrane {

namespace {

    std::string entryText(const PlistValue& entry, const char* key)
    {
        const PlistValue* value = entry.get(key);
        return value ? value->text() : std::string();
    }

    std::shared_ptr<kit::View> captionBand(kit::Rect page, const std::string& title)
    {
        kit::Rect frame { 0, page.height() - FocusHeaderImageNewsView::captionHeight, page.width(),
            FocusHeaderImageNewsView::captionHeight };
        auto band = kit::make<kit::ImageView>(kit::Image::named("DescFrame.png"));
        band->setFrame(frame);
        band->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleTopMargin);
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

FocusHeaderImageNewsView::FocusHeaderImageNewsView(kit::Rect frame)
    : kit::View(frame)
{
    _scrollView = kit::make<PageControlScrollView>(kit::Rect { 0, 0, frame.width(), frame.height() });
    _scrollView->setAutoresizingMask(kit::FlexibleSize);
    _scrollView->setShowsHorizontalScrollIndicator(false);
    _scrollView->setShowsVerticalScrollIndicator(false);
    _scrollView->setBounces(false);
    _scrollView->setBackgroundColor(kit::Color::lightGrayColor());
    addSubview(_scrollView);
}

void FocusHeaderImageNewsView::setNewsArray(PlistArray entries)
{
    _newsArray = std::move(entries);
    _scrollView->setDelegate2(self<FocusHeaderImageNewsView>());
    _scrollView->showPages(static_cast<unsigned>(_newsArray.size()));
    auto dots = _scrollView->pageCtrl();
    dots->setHidesForSinglePage(true);
    dots->setUserInteractionEnabled(false);
    _scrollView->alignDotsToRight();
}

std::shared_ptr<kit::View> FocusHeaderImageNewsView::viewForPage(PredictScrollView&, int page, kit::Rect frame)
{
    if (page < 0 || static_cast<std::size_t>(page) >= _newsArray.size())
        return kit::make<kit::View>(frame);
    const PlistValue& entry = _newsArray[static_cast<std::size_t>(page)];
    auto picture = kit::make<DelayImageView>(frame);
    picture->setContentMode(kit::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    std::string photo = entryText(entry, "photosPath");
    if (photo.empty())
        picture->setImage(kit::Image::named("NewsHeader.png"));
    else
        picture->setUrl(photo);
    std::weak_ptr<kit::View> weak = weak_from_this();
    picture->addTarget([weak](kit::View&) {
        if (auto header = std::static_pointer_cast<FocusHeaderImageNewsView>(weak.lock()))
            header->pageTapped();
    });
    picture->addSubview(captionBand(frame, entryText(entry, "title")));
    return picture;
}

void FocusHeaderImageNewsView::scrollToPage(PredictScrollView&, int)
{
}

void FocusHeaderImageNewsView::pageTapped()
{
    if (_openObject)
        _openObject(_scrollView->currentPage());
}

} // namespace veltrane
