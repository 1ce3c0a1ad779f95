/*
 * Dresses navigation bars through two hooks: the background image when a bar gets a superview, the
 * shadow when it is about to enter a window. The shadow depends on the tab selected at that
 * moment.
 */
#include "Shell/NavigationBarArtwork.h"

#include "Kit/Image.h"
#include "Kit/Window.h"
#include "Shell/BCTabBarController.h"

#include <memory>

namespace veltrane {

using namespace kit;

void NavigationBarArtwork::install()
{
    NavigationBar::setAppearance(std::make_shared<NavigationBarArtwork>());
}

void NavigationBarArtwork::navigationBarDidMoveToSuperview(NavigationBar& bar)
{
    if (bar.superview())
        bar.setBackgroundImage(Image::named(backgroundImageName));
}

void NavigationBarArtwork::navigationBarWillMoveToWindow(NavigationBar& bar, Window* window)
{
    if (!window)
        return;
    auto shell = std::dynamic_pointer_cast<BCTabBarController>(window->rootViewController());
    // Under a root that isn't the shell the index is -1, so the bar gets the shadow.
    int selected = shell ? shell->selectedIndex() : -1;
    bar.setLayer(shadowStyle(bar.layer(), bar.frame().size, selected));
}

LayerStyle NavigationBarArtwork::shadowStyle(LayerStyle layer, Size barSize, int selectedIndex)
{
    if (selectedIndex == tabWithoutShadow) {
        // A clear colour is enough to hide a shadow set earlier; the other shadow fields stay as
        // they were.
        layer.shadowColor = Color::white(0, 0);
        return layer;
    }
    layer.shadowColor = Color::blackColor();
    layer.shadowOpacity = 0.9;
    layer.shadowOffset = { 0, 0.4 };
    // For a bar of 320 by 44 this is a strip from x -10 to 330 and y 38 to 43, wider than the bar
    // and just inside its lower edge.
    layer.shadowPath = Rect { -10, barSize.height - 6, barSize.width + 20, 5 };
    layer.shouldRasterize = true;
    return layer;
}

} // namespace veltrane
