#pragma once

#include "Kit/Button.h"
#include "Kit/Image.h"
#include "Kit/Label.h"
#include "Kit/NavigationItem.h"
#include "Kit/View.h"

#include <functional>
#include <memory>

namespace veltrane::kit {

class NavigationBar;
class Window;

// One process-wide observer of every navigation bar, for artwork that applies to all bars of the app.
class NavigationBarAppearance {
public:
    virtual ~NavigationBarAppearance() = default;
    virtual void navigationBarDidMoveToSuperview(NavigationBar&) { }
    virtual void navigationBarWillMoveToWindow(NavigationBar&, Window*) { }
};

enum class BarStyle { Default, Black, BlackTranslucent };

// The bar at the top of a navigation stack: the top item's title (or title view), its left and right
// items, and a back button naming the item below unless the top item replaces or hides it.
class NavigationBar : public View {
public:
    static constexpr double height = 44;

    NavigationBar();
    explicit NavigationBar(Rect frame);
    const char* className() const override { return "NavigationBar"; }

    static void setAppearance(std::shared_ptr<NavigationBarAppearance> appearance);
    static std::shared_ptr<NavigationBarAppearance> appearance();

    const Image& backgroundImage() const { return _backgroundImage; }
    void setBackgroundImage(Image image);
    std::optional<Color> tintColor() const { return _tintColor; }
    void setTintColor(std::optional<Color> color);
    BarStyle barStyle() const { return _barStyle; }
    void setBarStyle(BarStyle style) { setDrawnValue(_barStyle, style); }

    // The items shown: the top one and the one under it (for the back button).
    void setItems(std::shared_ptr<NavigationItem> top, std::shared_ptr<NavigationItem> back);
    // A bar of its own (not in a navigation controller) holds one item.
    void pushNavigationItem(std::shared_ptr<NavigationItem> item);
    std::shared_ptr<NavigationItem> topItem() const { return _topItem; }
    std::shared_ptr<NavigationItem> backItem() const { return _backItem; }
    void setBackAction(std::function<void()> action) { _backAction = std::move(action); }

    // What is shown now, for inspection and drawing.
    std::shared_ptr<Label> titleLabel() const { return _titleLabel; }
    std::shared_ptr<View> leftView() const { return _leftView; }
    std::shared_ptr<View> rightView() const { return _rightView; }
    std::shared_ptr<Button> backButton() const { return _backButton; }

    void layoutSubviews() override;
    void didMoveToSuperview() override;
    void willMoveToWindow(Window* window) override;

private:
    void rebuild();
    std::shared_ptr<View> viewForItem(const std::shared_ptr<BarButtonItem>& item);

    Image _backgroundImage;
    std::optional<Color> _tintColor;
    BarStyle _barStyle = BarStyle::Default;
    std::shared_ptr<NavigationItem> _topItem;
    std::shared_ptr<NavigationItem> _backItem;
    std::function<void()> _backAction;
    std::shared_ptr<Label> _titleLabel;
    std::shared_ptr<View> _titleView;
    std::shared_ptr<View> _leftView;
    std::shared_ptr<View> _rightView;
    std::shared_ptr<Button> _backButton;
};

} // namespace veltrane::kit
