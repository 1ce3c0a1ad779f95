#pragma once

#include "Kit/TableView.h"
#include "Kit/ViewController.h"

#include <memory>

namespace veltrane {

// What the plain list screens (news, a catalogue, its categories, the notices) are built on: a
// clear root view the size of the application frame, and a plain table without separators, rows
// of one height, filling it above the tab bar unless the screen hides the bar when pushed.
class ListScreenLayout {
public:
    static constexpr double tabBarHeight = 49;

    // Gives `screen` its root view and the table (added to it), which `source` fills and
    // `delegate` hears; returns the table.
    static std::shared_ptr<kit::TableView> install(kit::ViewController& screen, double rowHeight,
        std::weak_ptr<kit::TableViewDataSource> source, std::weak_ptr<kit::TableViewDelegate> delegate);
};

} // namespace veltrane
