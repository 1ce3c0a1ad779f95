#include "Apps/Screens/FocusHeaderAppView.h"

#include "Widgets/DelayImageView.h"

namespace veltrane {

namespace {

    std::optional<std::string> firstScreenshot(const PlistValue& application)
    {
        const PlistValue* shots = application.get("screenShotUrls");
        if (!shots || !shots->isArray() || shots->array().empty() || !shots->array().front().isString())
            return std::nullopt;
        return shots->array().front().string();
    }

} // namespace

FocusHeaderAppView::FocusHeaderAppView(kit::Rect frame)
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

void FocusHeaderAppView::setNewsArray(PlistArray applications)
{
    _array = std::move(applications);
    _scrollView->setDelegate2(self<FocusHeaderAppView>());
    _scrollView->showPages(static_cast<unsigned>(_array.size()));
    auto dots = _scrollView->pageCtrl();
    dots->setHidesForSinglePage(true);
    dots->setUserInteractionEnabled(false);
}

std::shared_ptr<kit::View> FocusHeaderAppView::viewForPage(PredictScrollView&, int page, kit::Rect frame)
{
    if (page < 0 || static_cast<std::size_t>(page) >= _array.size())
        return kit::make<kit::View>(frame);
    auto picture = DelayImageView::withUrl(firstScreenshot(_array[static_cast<std::size_t>(page)]), frame);
    picture->setContentMode(kit::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    std::weak_ptr<kit::View> weak = weak_from_this();
    picture->addTarget([weak](kit::View&) {
        if (auto header = std::static_pointer_cast<FocusHeaderAppView>(weak.lock()))
            header->pageTapped();
    });
    return picture;
}

void FocusHeaderAppView::scrollToPage(PredictScrollView&, int)
{
}

void FocusHeaderAppView::pageTapped()
{
    if (_openObject)
        _openObject(_scrollView->currentPage());
}

} // namespace veltrane
