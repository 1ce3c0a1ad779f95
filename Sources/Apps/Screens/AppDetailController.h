/*
 * Declares a screen that presents one application entry and is also the delegate of its own
 * screenshot pager. The entry is held by value and has no setter, so another application needs
 * another controller. The views are created in viewDidLoad and shared with callers through read
 * accessors, which return null pointers before that. The constants fix the layout from which the
 * build methods work out their frames.
 */
#pragma once

#include "Kit/Button.h"
#include "Kit/ImageView.h"
#include "Kit/Label.h"
#include "Kit/ScrollView.h"
#include "Kit/ViewController.h"
#include "Platform/PlistValue.h"
#include "Widgets/DelayImageView.h"
#include "Widgets/PageControlScrollView.h"

#include <memory>

namespace veltrane {

// "应用简介": one application's icon, name, install button, description and screenshots.
class AppDetailController : public kit::ViewController, public PredictScrollViewDelegate {
public:
    // Creates no views; it stores the entry, collects its screenshot addresses and sets the title.
    explicit AppDetailController(PlistValue appInfo);

    void viewDidLoad() override;
    // Hands the install address to the platform (which opens only the schemes it allows).
    void onInstall();

    std::shared_ptr<kit::View> viewForPage(PredictScrollView& scrollView, int page, kit::Rect frame) override;
    void scrollToPage(PredictScrollView& scrollView, int page) override;

    // The entry as it was passed in, including keys this screen does not display.
    const PlistValue& appInfo() const { return _appInfo; }
    const std::shared_ptr<kit::ScrollView>& scrollView() const { return _scrollView; }
    const std::shared_ptr<DelayImageView>& iconView() const { return _icon; }
    const std::shared_ptr<kit::Label>& nameLabel() const { return _name; }
    const std::shared_ptr<kit::Button>& installButton() const { return _install; }
    const std::shared_ptr<kit::Label>& summaryHeading() const { return _summaryHeading; }
    const std::shared_ptr<kit::Label>& descriptionLabel() const { return _description; }
    const std::shared_ptr<kit::Label>& screenshotHeading() const { return _screenshotHeading; }
    const std::shared_ptr<kit::ImageView>& screenshotFrame() const { return _screenshotFrame; }
    // Nothing for an application without screenshots.
    const std::shared_ptr<PageControlScrollView>& screenshotPager() const { return _pager; }

    static constexpr const char* screenTitle = "应用简介";
    static constexpr double iconSide = 57;
    // With iconSide this fixes the icon's left edge at 43 - 57 / 2 = 14.5, which the headings, the
    // description and the screenshot frame share.
    static constexpr kit::Point iconCentre { 43, 43 };
    static constexpr double installRightMargin = 16;
    // Caps the description's height in points, which bounds how far down the screenshots can be
    // pushed.
    static constexpr double maximumTextHeight = 1000;
    static constexpr double pagerInset = 10;

private:
    // Call these three in this order: the description reads the icon's frame, and the screenshots
    // read the description's.
    void buildHeader(double width);
    void buildDescription(double width);
    void buildScreenshots(double width);
    std::shared_ptr<kit::Label> heading(const char* text, kit::Point origin);

    // Must stay declared before _screenshots, which is initialised from it; members are
    // initialised in declaration order.
    PlistValue _appInfo;
    std::vector<std::string> _screenshots;
    std::shared_ptr<kit::ScrollView> _scrollView;
    std::shared_ptr<DelayImageView> _icon;
    std::shared_ptr<kit::Label> _name;
    std::shared_ptr<kit::Button> _install;
    std::shared_ptr<kit::Label> _summaryHeading;
    std::shared_ptr<kit::Label> _description;
    std::shared_ptr<kit::Label> _screenshotHeading;
    std::shared_ptr<kit::ImageView> _screenshotFrame;
    std::shared_ptr<PageControlScrollView> _pager;
};

} // namespace veltrane
