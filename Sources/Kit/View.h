#pragma once

#include "Kit/Animation.h"
#include "Kit/Color.h"
#include "Kit/Geometry.h"
#include "Kit/Touch.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::kit {

class Window;
class ViewController;

enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight
};

// Which of a view's margins and extents follow its superview when that one resizes.
enum Autoresizing : unsigned {
    AutoresizingNone = 0,
    FlexibleLeftMargin = 1 << 0,
    FlexibleWidth = 1 << 1,
    FlexibleRightMargin = 1 << 2,
    FlexibleTopMargin = 1 << 3,
    FlexibleHeight = 1 << 4,
    FlexibleBottomMargin = 1 << 5,
    FlexibleSize = FlexibleWidth | FlexibleHeight,
};

// What the platform keeps on a view's layer: corners, border, shadow, rasterising.
struct LayerStyle {
    double cornerRadius = 0;
    double borderWidth = 0;
    Color borderColor = Color::blackColor();
    Color shadowColor = Color::blackColor();
    double shadowOpacity = 0;
    Size shadowOffset { 0, -3 };
    double shadowRadius = 3;
    std::optional<Rect> shadowPath;
    bool shouldRasterize = false;
    double rasterizationScale = 1;
    bool operator==(const LayerStyle&) const = default;
};

// The values an animation can move; the renderer samples them through the presentation getters.
enum class AnimatedProperty { Frame, BoundsOrigin, Alpha, Transform, BackgroundColor };

// A rectangle on screen that owns its subviews. Created with std::make_shared; used on the main
// thread only. A view knows its superview without owning it.
class View : public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(Rect frame);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The class name as layout files and inspection name it ("Label").
    virtual const char* className() const { return "View"; }

    // Geometry. The frame is in the superview's coordinates; the bounds origin is where the view's
    // own content starts (a scroll view's offset).
    Rect frame() const { return _frame; }
    virtual void setFrame(Rect frame);
    Rect bounds() const { return { _boundsOrigin, _frame.size }; }
    virtual void setBounds(Rect bounds);
    Point center() const { return _frame.center(); }
    void setCenter(Point center);
    const AffineTransform& transform() const { return _transform; }
    void setTransform(const AffineTransform& transform);

    // Tree.
    View* superview() const { return _superview; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return _subviews; }
    void addSubview(std::shared_ptr<View> view);
    void insertSubview(std::shared_ptr<View> view, std::size_t index);
    void insertSubviewBelow(std::shared_ptr<View> view, const View* sibling);
    void insertSubviewAbove(std::shared_ptr<View> view, const View* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    bool isDescendantOf(const View* ancestor) const;
    // This view or the first descendant with `tag` (depth first, in subview order); null when none.
    std::shared_ptr<View> viewWithTag(int tag);
    template <class T> std::shared_ptr<T> viewWithTag(int tag)
    {
        return std::dynamic_pointer_cast<T>(viewWithTag(tag));
    }
    // The window this view is in, or nothing.
    virtual Window* window() const;
    std::shared_ptr<View> sharedSelf() { return shared_from_this(); }
    template <class T> std::shared_ptr<T> self() { return std::dynamic_pointer_cast<T>(shared_from_this()); }

    // Appearance.
    bool isHidden() const { return _hidden; }
    void setHidden(bool hidden);
    double alpha() const { return _alpha; }
    void setAlpha(double alpha);
    Color backgroundColor() const { return _backgroundColor; }
    void setBackgroundColor(Color color);
    bool clipsToBounds() const { return _clipsToBounds; }
    void setClipsToBounds(bool clips);
    bool isOpaque() const { return _opaque; }
    void setOpaque(bool opaque) { _opaque = opaque; }
    ContentMode contentMode() const { return _contentMode; }
    void setContentMode(ContentMode mode);
    const LayerStyle& layer() const { return _layer; }
    // For changing a field in place (`view->mutableLayer().cornerRadius = 6`): asking for it marks
    // the view as needing display, so keep no reference to change later.
    LayerStyle& mutableLayer();
    void setLayer(const LayerStyle& style);
    int tag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    bool isUserInteractionEnabled() const { return _userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { _userInteractionEnabled = enabled; }
    // Set by the renderer's callers to ask for a redraw; Kit only raises it. The window is told which
    // rectangle changed: the view's bounds (and shadow), or the part given.
    void setNeedsDisplay();
    void setNeedsDisplayInRect(Rect rect);
    // Where this view and its subviews draw, in its own coordinates: the bounds, the shadow, and
    // the subviews that stick out of an unclipped view.
    Rect extent() const;
    bool needsDisplay() const { return _needsDisplay; }
    void clearNeedsDisplay() { _needsDisplay = false; }

    // Layout.
    unsigned autoresizingMask() const { return _autoresizingMask; }
    void setAutoresizingMask(unsigned mask) { _autoresizingMask = mask; }
    bool autoresizesSubviews() const { return _autoresizesSubviews; }
    void setAutoresizesSubviews(bool flag) { _autoresizesSubviews = flag; }
    void setNeedsLayout();
    bool needsLayout() const { return _needsLayout; }
    // Lays out this view (when marked) and then its subtree.
    void layoutIfNeeded();
    virtual void layoutSubviews() { }
    virtual Size sizeThatFits(Size) const { return _frame.size; }
    void sizeToFit();

    // Coordinates.
    Point convertPointToView(Point point, const View* target) const;
    Rect convertRectToView(Rect rect, const View* target) const;
    Point convertPointToWindow(Point point) const;
    Point convertPointFromWindow(Point point) const;

    // Hit-testing: the deepest visible, interactive view under `point` (in this view's coordinates);
    // later subviews are on top.
    virtual std::shared_ptr<View> hitTest(Point point);
    virtual bool pointInside(Point point) const;

    // Touches. The default passes the touch on to the next responder (the superview).
    virtual void touchesBegan(const Touch& touch);
    virtual void touchesMoved(const Touch& touch);
    virtual void touchesEnded(const Touch& touch);
    virtual void touchesCancelled(const Touch& touch);

    // First responder (text fields).
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // Resigns the first responder inside this view, if any.
    bool endEditing();

    // Hooks around moves in the tree.
    virtual void willMoveToSuperview(View*) { }
    virtual void didMoveToSuperview() { }
    virtual void willMoveToWindow(Window*) { }
    virtual void didMoveToWindow() { }
    virtual void didAddSubview(View*) { }
    virtual void willRemoveSubview(View*) { }

    // The controller whose view this is, if any (set by the controller).
    ViewController* viewController() const { return _viewController; }
    void setViewController(ViewController* controller) { _viewController = controller; }

    // Animation records (see Animation). Presentation values are what the screen shows right now.
    Rect presentationFrame() const;
    Point presentationBoundsOrigin() const;
    double presentationAlpha() const;
    AffineTransform presentationTransform() const;
    Color presentationBackgroundColor() const;
    bool hasAnimations() const;
    void removeAllAnimations();
    struct TransitionRecord {
        Transition kind = Transition::None;
        AnimationOptions options;
        double start = 0;
        // What the view showed before the change, when a renderer is installed.
        std::shared_ptr<TransitionSnapshot> before;
    };
    // The transition running at `now`, if any.
    const TransitionRecord* transitionAt(double now) const;
    const std::optional<TransitionRecord>& transitionRecord() const { return _transition; }
    void setTransitionRecord(std::optional<TransitionRecord> record) { _transition = std::move(record); }

protected:
    // Sets a field that changes what is drawn and marks the view as needing display when it changed.
    template <class T, class V> void setDrawnValue(T& field, V&& value)
    {
        if (field == value)
            return;
        field = std::forward<V>(value);
        setNeedsDisplay();
    }

    enum class SlotPlacement { Front, Back };
    // Puts `replacement` in a field that holds one of this view's subviews (a header, a background,
    // a custom view): the old view leaves, the new one is added in front or at the back.
    void replaceSubviewInSlot(
        std::shared_ptr<View>& slot, std::shared_ptr<View> replacement, SlotPlacement placement = SlotPlacement::Front);

    // Called after the frame's size changed (after autoresizing the subviews).
    virtual void boundsSizeDidChange(Size) { }
    // Called after the bounds origin changed (scroll views).
    virtual void boundsOriginDidChange(Point) { }
    // The next responder after this view (its superview by default).
    virtual View* nextResponder() const { return _superview; }

private:
    struct PropertyAnimation {
        AnimatedProperty property;
        std::array<double, 6> from {};
        std::array<double, 6> to {};
        double start = 0;
        AnimationOptions options;
    };

    friend class Window;
    void raiseDisplayFlag();
    Rect paintedBounds() const;
    // A rectangle of this view's coordinates in its superview's (the bounding box once transformed).
    Rect toSuperview(const Rect& rect) const;
    Rect extentInSuperview() const;
    // Tells the window (if any) that `rect`, in this view's coordinates, changed on screen.
    void reportDamage(Rect rect) const;
    // Where this view draws changed (shown, hidden, added, faded) or moved from `before`.
    void damageExtent();
    void damageExtentChange(const Rect& before);
    void attachSubview(std::shared_ptr<View> view, std::size_t index);
    void detachFromSuperview();
    void notifyWillMoveToWindow(Window* window);
    void notifyDidMoveToWindow();
    void resizeSubviews(Size oldSize);
    void autoresize(Size oldSuperSize, Size newSuperSize);
    void recordAnimation(AnimatedProperty property, const std::array<double, 6>& from, const std::array<double, 6>& to);
    std::optional<std::array<double, 6>> sample(AnimatedProperty property) const;

    Rect _frame;
    Point _boundsOrigin;
    AffineTransform _transform;
    View* _superview = nullptr;
    std::vector<std::shared_ptr<View>> _subviews;
    ViewController* _viewController = nullptr;
    bool _hidden = false;
    double _alpha = 1;
    Color _backgroundColor = Color::clearColor();
    bool _clipsToBounds = false;
    bool _opaque = true;
    ContentMode _contentMode = ContentMode::ScaleToFill;
    LayerStyle _layer;
    int _tag = 0;
    bool _userInteractionEnabled = true;
    unsigned _autoresizingMask = AutoresizingNone;
    bool _autoresizesSubviews = true;
    bool _needsLayout = true;
    bool _needsDisplay = true;
    std::vector<PropertyAnimation> _animations;
    std::optional<TransitionRecord> _transition;
};

// Shorthands for building trees in screens.
template <class T, class... Args> std::shared_ptr<T> make(Args&&... args)
{
    return std::make_shared<T>(std::forward<Args>(args)...);
}

} // namespace veltrane::kit
