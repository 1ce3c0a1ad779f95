/*
 * Fills the registry with a painter for each view kind. The order of the calls matters:
 * `painterFor` stops at the first kind that a `dynamic_cast` accepts, so a kind placed after one
 * of its own base classes would never be reached.
 */
#include "Render/Painters.h"

#include "Kit/ActivityIndicatorView.h"
#include "Kit/Button.h"
#include "Kit/ImageView.h"
#include "Kit/Label.h"
#include "Kit/NavigationBar.h"
#include "Kit/PageControl.h"
#include "Kit/ProgressHUD.h"
#include "Kit/ScrollView.h"
#include "Kit/SegmentedControl.h"
#include "Kit/Switch.h"
#include "Kit/TableSectionIndexView.h"
#include "Kit/TableView.h"
#include "Kit/TableViewCell.h"
#include "Kit/TextField.h"
#include "Render/ButtonPainter.h"
#include "Render/ControlPainters.h"
#include "Render/ImageViewPainter.h"
#include "Render/LabelPainter.h"
#include "Render/NavigationBarPainter.h"
#include "Render/PainterRegistry.h"
#include "Render/ProgressHUDPainter.h"
#include "Render/ScrollViewPainter.h"
#include "Render/SectionIndexPainter.h"
#include "Render/TablePainters.h"
#include "Render/TextFieldPainter.h"
#include "Render/WebViewPainter.h"

#include <memory>

namespace veltrane::render {

// Each painter is one object serving all views of its kind, so whatever differs between views has
// to come from the view or the paint context.
void Painters::registerAll(PainterRegistry& registry)
{
    // A new kind goes above any listed class it derives from; unrelated kinds may stand in either
    // order, since no view matches both unless it inherits from both.
    registry.add<kit::ProgressHUD>(std::make_shared<ProgressHUDPainter>());
    registry.add<kit::TableSectionIndexView>(std::make_shared<SectionIndexPainter>());
    registry.add<kit::TableView>(std::make_shared<TableViewPainter>());
    registry.add<kit::TableViewCell>(std::make_shared<TableViewCellPainter>());
    registry.add<kit::TextField>(std::make_shared<TextFieldPainter>());
    registry.add<kit::Switch>(std::make_shared<SwitchPainter>());
    registry.add<kit::SegmentedControl>(std::make_shared<SegmentedControlPainter>());
    registry.add<kit::PageControl>(std::make_shared<PageControlPainter>());
    registry.add<kit::ActivityIndicatorView>(std::make_shared<ActivityIndicatorPainter>());
    registry.add<kit::NavigationBar>(std::make_shared<NavigationBarPainter>());
    registry.add<kit::Button>(std::make_shared<ButtonPainter>());
    registry.add<kit::Label>(std::make_shared<LabelPainter>());
    registry.add<kit::ImageView>(std::make_shared<ImageViewPainter>());
    // A plain scroll view may be a web view's: that painter draws the page, then the indicators.
    registry.add<kit::ScrollView>(std::make_shared<WebViewPainter>());
}

} // namespace veltrane::render
