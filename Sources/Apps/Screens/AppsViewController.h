#pragma once

#include "Apps/Screens/TopTabbar.h"
#include "Core/DataLoader.h"
#include "ScreenBase/BaseController.h"

#include <memory>
#include <vector>

namespace veltrane {

// The applications tab: a segment bar over three screens, "全部", "推荐" and "公司". Only the
// active segment's view is in the tree; it alone hears the tab's appearance calls.
class AppsViewController : public BaseController {
public:
    explicit AppsViewController(DataLoader& loader = DataLoader::loader());
    // A tab over other segment screens (their titles name the segments).
    explicit AppsViewController(std::vector<std::shared_ptr<kit::ViewController>> segments);
    std::string iconImageName() const override { return "Apps"; }

    void loadView() override;
    void viewDidLoad() override;
    void onRefresh() override;
    // Shows segment `index`: the active screen disappears, the new one appears in its place.
    void onSelectionChanged(int index);

    const std::vector<std::shared_ptr<kit::ViewController>>& controllers() const { return _controllers; }
    kit::ViewController* activeViewController() const { return _activeViewController; }
    const std::shared_ptr<TopTabbar>& topTabbar() const { return _topTabbar; }
    const std::shared_ptr<kit::View>& contentView() const { return _contentViewForController; }

    static constexpr double barHeight = 33;

private:
    std::vector<std::shared_ptr<kit::ViewController>> _controllers;
    std::shared_ptr<TopTabbar> _topTabbar;
    std::shared_ptr<kit::View> _contentViewForController;
    kit::ViewController* _activeViewController = nullptr;
};

} // namespace veltrane
