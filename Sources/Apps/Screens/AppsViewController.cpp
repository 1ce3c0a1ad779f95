/*
 * Hosts several screens behind a segment bar and shows one at a time. The bar copies the screens'
 * titles while the view loads, so they must be set by then. After loading, the screens become
 * children, the bar reports here, and onSelectionChanged swaps the visible one. A segment is known
 * by its position alone, so bar and _controllers must keep the same order.
 */
#include "Apps/Screens/AppsViewController.h"

#include "Apps/AppCatalog.h"
#include "Apps/Screens/AppCatalogController.h"
#include "Apps/Screens/AppListController.h"
#include "Kit/Screen.h"

namespace veltrane {

AppsViewController::AppsViewController(DataLoader& loader)
{
    auto all = kit::make<AppListController>(loader);
    all->setTitle(AppCatalog::allApplicationsTitle);
    auto carrier = kit::make<AppCatalogController>(AppCatalog::carrierKey, loader);
    carrier->setTitle(AppCatalog::carrierTitle);
    auto company = kit::make<AppCatalogController>(AppCatalog::companyKey, loader);
    company->setTitle(AppCatalog::companyTitle);
    _controllers = { all, carrier, company };
}

AppsViewController::AppsViewController(std::vector<std::shared_ptr<kit::ViewController>> segments)
    : _controllers(std::move(segments))
{
}

void AppsViewController::loadView()
{
    auto root = kit::make<kit::View>(kit::Screen::main().applicationFrame());
    root->setAutoresizingMask(kit::FlexibleSize);
    root->setBackgroundColor(kit::Color::clearColor());
    setView(root);
    double width = root->bounds().width();

    _contentViewForController = kit::make<kit::View>(kit::Rect { 0, barHeight, width, root->bounds().height() });
    _contentViewForController->setBackgroundColor(kit::Color::clearColor());
    _contentViewForController->setAutoresizingMask(kit::FlexibleSize);
    root->addSubview(_contentViewForController);

    _topTabbar = kit::make<TopTabbar>(kit::Rect { 0, 0, width, barHeight });
    _topTabbar->setAutoresizingMask(kit::FlexibleWidth);
    std::vector<std::string> titles;
    for (const auto& controller : _controllers)
        titles.push_back(controller->title());
    _topTabbar->setTitles(titles);
    root->addSubview(_topTabbar);
}

void AppsViewController::viewDidLoad()
{
    BaseController::viewDidLoad();
    // All screens become children at once, but a screen's view is put in the tree only when its
    // segment is chosen.
    for (const auto& controller : _controllers)
        addChildViewController(controller);
    _topTabbar->setDelegate(self<AppsViewController>());
    // The bar marks its first segment by itself without reporting it, so the first screen has to
    // be opened by hand.
    onSelectionChanged(0);
}

void AppsViewController::onRefresh()
{
    // A front screen of another type is left alone; the other segments are not refreshed from
    // here.
    if (auto* all = dynamic_cast<AppListController*>(_controllers.front().get()))
        all->onRefresh();
}

void AppsViewController::onSelectionChanged(int index)
{
    if (_controllers.empty() || index < 0 || static_cast<std::size_t>(index) >= _controllers.size())
        return;
    if (_activeViewController)
        hideChildViewController(*_activeViewController);
    auto& next = *_controllers[static_cast<std::size_t>(index)];
    // A bare pointer is enough because _controllers keeps the screen alive.
    _activeViewController = &next;
    kit::Rect frame = next.view()->frame();
    // The content view already starts below the bar, so y is 0 in its coordinates and only the
    // height gives way: 460 - 33 = 427.
    showChildViewController(next, *_contentViewForController,
        kit::Rect { frame.x(), 0, frame.width(), view()->bounds().height() - barHeight });
    next.view()->setAutoresizingMask(kit::FlexibleSize);
}

} // namespace veltrane
