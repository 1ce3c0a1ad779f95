/*
 * Builds a scrolling page about one application from its property-list entry and starts its
 * installation. The constructor takes the entry and extracts the screenshot addresses; viewDidLoad
 * then stacks header, description and screenshots from top to bottom. Every section is placed from
 * frames set by the one before, so the building order is fixed. The screenshot pager asks back
 * through viewForPage for its pages, and the install button leads to onInstall.
 */
#include "Apps/Screens/AppDetailController.h"

#include "Apps/AppInstaller.h"
#include "Kit/Device.h"
#include "Kit/TextMeasurer.h"
#include "Widgets/BrowserNotice.h"

#include <algorithm>

namespace veltrane {

namespace {

    // Missing keys and values that are not text both come back as nothing, so callers need one
    // fallback: an empty label text, or an icon view without an address.
    std::optional<std::string> infoText(const PlistValue& info, const char* key)
    {
        const PlistValue* value = info.get(key);
        if (!value || !value->isString())
            return std::nullopt;
        return value->string();
    }

    // Entries that are not text are dropped, so page numbers count the usable addresses: with
    // text, number, text there are two pages, 0 and 1.
    std::vector<std::string> screenshotUrls(const PlistValue& info)
    {
        std::vector<std::string> urls;
        const PlistValue* shots = info.get("screenShotUrls");
        if (shots && shots->isArray())
            for (const auto& shot : shots->array())
                if (shot.isString())
                    urls.push_back(shot.string());
        return urls;
    }

} // namespace

// The addresses are read from the member _appInfo, since the parameter has been moved from by
// then. This relies on _appInfo being declared before _screenshots.
AppDetailController::AppDetailController(PlistValue appInfo)
    : _appInfo(std::move(appInfo))
    , _screenshots(screenshotUrls(_appInfo))
{
    setTitle(screenTitle);
}

void AppDetailController::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    auto root = view();
    _scrollView = kit::make<kit::ScrollView>(root->bounds());
    _scrollView->setAutoresizingMask(kit::FlexibleSize);
    root->addSubview(_scrollView);
    // The sections are laid out once for this width.
    double width = root->bounds().width();
    buildHeader(width);
    buildDescription(width);
    buildScreenshots(width);
}

void AppDetailController::buildHeader(double width)
{
    _icon = DelayImageView::withUrl(infoText(_appInfo, "icon"), { 0, 0, iconSide, iconSide });
    // Centring a 57-point square on (43, 43) makes it span 14.5 to 71.5 both ways. The frame is
    // read after this move because the name, the button and both later sections align to it.
    _icon->setCenter(iconCentre);
    _scrollView->addSubview(_icon);
    kit::Rect icon = _icon->frame();

    _name = kit::make<kit::Label>();
    _name->setText(infoText(_appInfo, "name").value_or(""));
    _name->setTextColor(kit::Color::blackColor());
    _name->setFont(kit::Font::systemFont(20));
    _name->setNumberOfLines(1);
    // Fitting comes first so that the frame set next can take over the measured width and height;
    // the name then starts at x = 71.5 + 5 = 76.5.
    _name->sizeToFit();
    _name->setFrame({ icon.maxX() + 5, icon.minY(), _name->frame().width(), _name->frame().height() });
    _scrollView->addSubview(_name);

    auto background = kit::Image::named("Install.png");
    kit::Size size = background.size();
    _install = kit::make<kit::Button>(kit::ButtonType::Custom);
    _install->setBackgroundImage(background);
    _install->setTitle("安装");
    _install->titleLabel()->setFont(kit::Font::systemFont(14));
    // Gives the button its size; the centre set next just moves it. With a view 320 wide and an
    // image 60 wide the centre is at x = 274 and the right edge at 304.
    _install->setFrame({ 0, 0, size.width, size.height });
    // Ends 16 points from the right edge, level with the icon's bottom.
    _install->setCenter({ width - size.width / 2 - installRightMargin, icon.maxY() - size.height / 2 });
    _install->addTarget(self<AppDetailController>(), &AppDetailController::onInstall, kit::ControlEventTouchUpInside);
    _scrollView->addSubview(_install);
}

// Sizes the label to its text, places its top left corner at the origin and adds it to the scroll
// view, so callers use the result for its frame and not to add it again.
std::shared_ptr<kit::Label> AppDetailController::heading(const char* text, kit::Point origin)
{
    auto label = kit::make<kit::Label>();
    label->setText(text);
    label->setTextColor(kit::Color::lightGrayColor());
    label->setFont(kit::Font::systemFont(18));
    label->sizeToFit();
    label->setFrame({ origin, label->frame().size });
    _scrollView->addSubview(label);
    return label;
}

void AppDetailController::buildDescription(double width)
{
    kit::Rect icon = _icon->frame();
    _summaryHeading = heading("内容提要", { icon.minX(), icon.maxY() + 10 });
    _description = kit::make<kit::Label>();
    _description->setText(infoText(_appInfo, "description").value_or(""));
    _description->setTextColor(kit::Color::blackColor());
    _description->setFont(kit::Font::systemFont(16));
    _description->setNumberOfLines(0);
    _description->setLineBreakMode(kit::LineBreakMode::WordWrap);
    // The text starts at the icon's left edge, 14.5, so on a 320-point view it is 300 wide and
    // ends at 314.5.
    double textWidth = width - 20;
    // The height follows the measured text up to maximumTextHeight: 240 stays 240, 1400 becomes
    // 1000. An empty description is measured too, and the screenshot section starts below whatever
    // height results.
    double height = std::min(
        kit::TextMeasurer::sizeOfText(_description->text(), _description->font(), textWidth).height, maximumTextHeight);
    _description->setFrame({ icon.minX(), _summaryHeading->frame().maxY(), textWidth, height });
    _scrollView->addSubview(_description);
}

void AppDetailController::buildScreenshots(double width)
{
    kit::Rect icon = _icon->frame();
    _screenshotHeading = heading("软件截图", { icon.minX(), _description->frame().maxY() + 20 });
    auto artwork = kit::Image::named("AppBackground.png");
    // Elsewhere than on a pad the frame takes the artwork's own size.
    kit::Size size = artwork.size();
    if (kit::Device::current().userInterfaceIdiom() == kit::UserInterfaceIdiom::Pad)
        size = { 738, 985 };
    _screenshotFrame = kit::make<kit::ImageView>(artwork);
    _screenshotFrame->setFrame({ icon.minX(), _screenshotHeading->frame().maxY() + 10, size.width, size.height });
    // The pager is a subview of this image view, which must accept touches for swipes to reach it.
    _screenshotFrame->setUserInteractionEnabled(true);
    _scrollView->addSubview(_screenshotFrame);
    // Set before the early return below, so that the page scrolls to its full length without
    // screenshots too. _pager then stays null.
    _scrollView->setContentSize({ width, _screenshotFrame->frame().maxY() + 10 });
    if (_screenshots.empty())
        return;

    // Uses bounds, not frame, because the pager is positioned inside the artwork. On a pad, 738 x
    // 985 inset by 10 on every side leaves 718 x 965.
    kit::Rect inner = _screenshotFrame->bounds().insetBy(pagerInset, pagerInset);
    _pager = kit::make<PageControlScrollView>(inner);
    _pager->setBackgroundColor(kit::Color::clearColor());
    _pager->setShowsHorizontalScrollIndicator(false);
    _pager->setShowsVerticalScrollIndicator(false);
    _pager->setBounces(false);
    _pager->setAutoresizingMask(kit::FlexibleSize);
    // The delegate is in place before the page count, so viewForPage can answer as soon as the
    // pager has pages.
    _pager->setDelegate2(self<AppDetailController>());
    _screenshotFrame->addSubview(_pager);
    _pager->setNumberOfPages(static_cast<unsigned>(_screenshots.size()));
    _pager->pageCtrl()->setHidesForSinglePage(true);
    _pager->setCurrentPage(0);
}

// With three screenshots, pages 0 to 2 get an image view; -1 or 3 gets a blank view of the same
// frame, so the pager is not handed a null.
std::shared_ptr<kit::View> AppDetailController::viewForPage(PredictScrollView&, int page, kit::Rect frame)
{
    if (page < 0 || static_cast<std::size_t>(page) >= _screenshots.size())
        return kit::make<kit::View>(frame);
    auto shot = DelayImageView::withUrl(_screenshots[static_cast<std::size_t>(page)], frame);
    shot->setContentMode(kit::ContentMode::ScaleAspectFit);
    shot->setClipsToBounds(true);
    return shot;
}

// A page change needs no work here, since viewForPage supplies the content.
void AppDetailController::scrollToPage(PredictScrollView&, int)
{
}

// Passes on whether the opener took the address; false also covers an entry without a usable
// address.
void AppDetailController::onInstall()
{
    BrowserNotice::show(AppInstaller::install(_appInfo), *this);
}

} // namespace veltrane
