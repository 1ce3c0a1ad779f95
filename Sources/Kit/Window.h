#pragma once

#include "Kit/DamageRegion.h"
#include "Kit/View.h"

#include <memory>

namespace veltrane::kit {

class ScrollView;
class ViewController;

// The top of a view tree: holds the root controller, the first responder and the finger. Hosts (the
// SDL window, the headless runner, tests through the Simulator) feed it touches and text.
class Window : public View {
public:
    Window();
    explicit Window(Rect frame);
    ~Window() override;
    const char* className() const override { return "Window"; }
    Window* window() const override { return const_cast<Window*>(this); }

    std::shared_ptr<ViewController> rootViewController() const { return _rootViewController; }
    void setRootViewController(std::shared_ptr<ViewController> controller);
    void makeKeyAndVisible();
    bool isVisible() const { return _visible; }
    // The window the application shows (the last one made key).
    static Window* keyWindow();

    View* firstResponder() const { return _firstResponder; }
    // Moves the focus; the old responder is told first. Nothing to clear the focus.
    bool makeFirstResponder(View* responder);

    // Coalesces layout requests into one pass on the next run-loop turn.
    void scheduleLayout();

    // What changed on screen since the renderer last took it, in window points. A new window is
    // damaged whole.
    void addDamage(const Rect& rect) { _damage.add(rect); }
    void damageAll() { _damage.addAll(); }
    // A view whose look is being edited in place: where it draws is measured when the damage is taken.
    void addDamageLater(std::weak_ptr<const View> view) { _damageLater.push_back(std::move(view)); }
    DamageRegion takeDamage();

    // How much of the window's bottom a bar (or a keyboard) covers for content under it; transient
    // overlays keep above it.
    double obscuredBottomHeight() const { return _obscuredBottomHeight; }
    void setObscuredBottomHeight(double height) { _obscuredBottomHeight = height; }

    // Touch input in window coordinates; one finger at a time.
    void sendTouch(TouchPhase phase, Point location, double timestamp);
    // Text input goes to the first responder.
    void sendText(const std::string& text);
    void sendReturnKey();
    void sendBackspace();

protected:
    void willRemoveSubview(View* subview) override;

private:
    void beginTouch(Point location, double timestamp);
    void moveTouch(Point location, double timestamp);
    void finishTouch(Point location, double timestamp, bool cancelled);
    ScrollView* scrollViewToCapture(double dx, double dy) const;

    std::shared_ptr<ViewController> _rootViewController;
    View* _firstResponder = nullptr;
    double _obscuredBottomHeight = 0;
    std::weak_ptr<View> _firstResponderHandle;
    bool _visible = false;
    bool _layoutScheduled = false;
    DamageRegion _damage;
    std::vector<std::weak_ptr<const View>> _damageLater;
    // The finger.
    bool _touchActive = false;
    Touch _touch;
    std::shared_ptr<View> _touchedView;
    std::weak_ptr<ScrollView> _capturingScrollView;
};

} // namespace veltrane::kit
