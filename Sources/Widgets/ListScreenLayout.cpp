/*
 * Builds the root view first, hands it to the screen, then sizes a table from the root's bounds
 * and adds it.
 */
#include "Widgets/ListScreenLayout.h"

#include "Kit/Screen.h"

namespace veltrane {

std::shared_ptr<kit::TableView> ListScreenLayout::install(kit::ViewController& screen, double rowHeight,
    std::weak_ptr<kit::TableViewDataSource> source, std::weak_ptr<kit::TableViewDelegate> delegate)
{
    auto root = kit::make<kit::View>(kit::Screen::main().applicationFrame());
    root->setAutoresizingMask(kit::FlexibleSize);
    root->setBackgroundColor(kit::Color::clearColor());
    screen.setView(root);

    // Bounds rather than the application frame, as the table is placed in the root's own
    // coordinates.
    kit::Rect frame = root->bounds();
    if (!screen.hidesBottomBarWhenPushed())
        frame.size.height -= tabBarHeight;
    auto table = kit::make<kit::TableView>(frame, kit::TableViewStyle::Plain);
    table->setRowHeight(rowHeight);
    table->setBackgroundColor(kit::Color::clearColor());
    table->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
    table->setAutoresizingMask(kit::FlexibleSize);
    table->setDataSource(std::move(source));
    table->setDelegate(std::move(delegate));
    root->addSubview(table);
    return table;
}

} // namespace veltrane
