#pragma once

#include "Kit/NavigationBar.h"

namespace veltrane {

// The artwork every navigation bar of the app wears: "Navibar.png" as its background once it is in
// a view, and a soft shadow under it as it enters a window, except while the shell shows the
// recommended applications (tab 1), whose screen draws its own edge.
class NavigationBarArtwork final : public kit::NavigationBarAppearance {
public:
    static constexpr const char* backgroundImageName = "Navibar.png";
    static constexpr int tabWithoutShadow = 1;

    // Installs it as the process's bar appearance.
    static void install();

    void navigationBarDidMoveToSuperview(kit::NavigationBar& bar) override;
    void navigationBarWillMoveToWindow(kit::NavigationBar& bar, kit::Window* window) override;

    // The layer style the rule gives a bar of this size while `selectedIndex` is the shell's tab.
    static kit::LayerStyle shadowStyle(kit::LayerStyle layer, kit::Size barSize, int selectedIndex);
};

} // namespace veltrane
