#pragma once

namespace veltrane {

class BCTabBar;

// Hears which tab of the shell's bar a finger went down on.
class BCTabBarDelegate {
public:
    virtual ~BCTabBarDelegate() = default;
    virtual void didSelectTabAtIndex(BCTabBar& tabBar, int index) = 0;
};

} // namespace veltrane
