/*
 * Implements the view tree: geometry, ownership of subviews, damage reporting, layout, touch
 * routing and animation records. Setters store the final value at once; inside an animation they
 * first record a move from the value on screen, which the presentation getters interpolate until
 * it expires. Changes to what is drawn raise the display flag up the tree and send a rectangle,
 * converted parent by parent, to the window at the root. Changes of parent go through
 * attachSubview and detachFromSuperview, which keep the owning list and the raw parent pointer in
 * step and call the hooks around the change.
 */
#include "Kit/View.h"

#include "Kit/Window.h"
#include "Platform/RunLoop.h"

#include <algorithm>

namespace veltrane::kit {

namespace {

    // Each animated value travels as six numbers so that one record type serves all properties.
    // Unused places are zero, and every pair of helpers must agree on the order.
    std::array<double, 6> rectValues(const Rect& r)
    {
        return { r.x(), r.y(), r.width(), r.height(), 0, 0 };
    }
    Rect rectFrom(const std::array<double, 6>& v)
    {
        return { v[0], v[1], v[2], v[3] };
    }
    std::array<double, 6> transformValues(const AffineTransform& t)
    {
        return { t.a, t.b, t.c, t.d, t.tx, t.ty };
    }
    AffineTransform transformFrom(const std::array<double, 6>& v)
    {
        return { v[0], v[1], v[2], v[3], v[4], v[5] };
    }
    std::array<double, 6> colorValues(const Color& c)
    {
        return { c.red, c.green, c.blue, c.alpha, 0, 0 };
    }
    Color colorFrom(const std::array<double, 6>& v)
    {
        return { v[0], v[1], v[2], v[3] };
    }

} // namespace

View::View() = default;

View::View(Rect frame)
    : _frame(frame)
{
}

View::~View()
{
    // A child held elsewhere can outlive its parent, so its raw back pointer has to be cleared
    // here.
    for (auto& child : _subviews)
        child->_superview = nullptr;
}

void View::setFrame(Rect frame)
{
    if (frame == _frame)
        return;
    Rect old = _frame;
    // Measured before anything changes, because damage must cover both the old place and the new
    // one.
    Rect before = extentInSuperview();
    // This has to precede the assignment: with no animation running, presentationFrame() falls
    // back to _frame, and the start would equal the target.
    if (Animation::current())
        recordAnimation(AnimatedProperty::Frame, rectValues(presentationFrame()), rectValues(frame));
    _frame = frame;
    // A plain move skips all this. On a resize the subviews are autoresized first, so the hook
    // already sees their new frames.
    if (old.size != frame.size) {
        resizeSubviews(old.size);
        setNeedsLayout();
        boundsSizeDidChange(old.size);
    }
    damageExtentChange(before);
}

void View::setBounds(Rect bounds)
{
    Point oldOrigin = _boundsOrigin;
    Rect before = extentInSuperview();
    if (bounds.origin != _boundsOrigin) {
        if (Animation::current())
            recordAnimation(AnimatedProperty::BoundsOrigin,
                { presentationBoundsOrigin().x, presentationBoundsOrigin().y, 0, 0, 0, 0 },
                { bounds.origin.x, bounds.origin.y, 0, 0, 0, 0 });
        _boundsOrigin = bounds.origin;
    }
    if (bounds.size != _frame.size) {
        // The bounds size is the frame size; resizing keeps the centre, as on the platform.
        Point c = center();
        // For example, frame (10, 10, 100, 50) has its centre at (60, 35); a bounds size of 60 by
        // 30 gives frame (30, 20, 60, 30). Going through setFrame also brings autoresizing, layout
        // and damage.
        setFrame({ c.x - bounds.width() / 2, c.y - bounds.height() / 2, bounds.width(), bounds.height() });
    }
    // Runs after the resize, so boundsOriginDidChange sees the final origin and size together.
    if (oldOrigin != _boundsOrigin) {
        damageExtentChange(before);
        boundsOriginDidChange(oldOrigin);
    }
}

void View::setCenter(Point c)
{
    setFrame({ c.x - _frame.width() / 2, c.y - _frame.height() / 2, _frame.width(), _frame.height() });
}

void View::setTransform(const AffineTransform& transform)
{
    if (transform == _transform)
        return;
    Rect before = extentInSuperview();
    if (Animation::current())
        recordAnimation(
            AnimatedProperty::Transform, transformValues(presentationTransform()), transformValues(transform));
    _transform = transform;
    damageExtentChange(before);
}

void View::addSubview(std::shared_ptr<View> view)
{
    attachSubview(std::move(view), _subviews.size());
}

void View::insertSubview(std::shared_ptr<View> view, std::size_t index)
{
    attachSubview(std::move(view), index);
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const View* sibling)
{
    auto found = std::find_if(_subviews.begin(), _subviews.end(), [&](auto& v) { return v.get() == sibling; });
    // Taking the sibling's index pushes the sibling one place up. An unknown sibling puts the view
    // in front of all others.
    attachSubview(std::move(view), found == _subviews.end() ? _subviews.size() : found - _subviews.begin());
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const View* sibling)
{
    auto found = std::find_if(_subviews.begin(), _subviews.end(), [&](auto& v) { return v.get() == sibling; });
    attachSubview(std::move(view), found == _subviews.end() ? _subviews.size() : found - _subviews.begin() + 1);
}

void View::attachSubview(std::shared_ptr<View> view, std::size_t index)
{
    // isDescendantOf also walks this view's ancestors, so a view can't be placed inside its own
    // subtree, which would make the parent chain a loop.
    if (!view || view.get() == this || isDescendantOf(view.get()))
        return;
    if (view->_superview == this) {
        // Re-inserting moves it within the same parent without leaving the window.
        auto current = std::find(_subviews.begin(), _subviews.end(), view);
        std::size_t from = current - _subviews.begin();
        _subviews.erase(current);
        // The index was counted with the view still in the list. Moving A above B in [A, B, C]
        // asks for index 2; once A is erased that becomes 1, giving [B, A, C].
        if (index > from)
            --index;
        _subviews.insert(_subviews.begin() + std::min(index, _subviews.size()), view);
        view->damageExtent();
        return;
    }
    // Both windows are looked up before the tree changes, since window() follows the parent
    // pointers. When they are the same, the window hooks are skipped and running animations
    // survive the move.
    Window* newWindow = window();
    Window* oldWindow = view->window();
    view->willMoveToSuperview(this);
    if (oldWindow != newWindow)
        view->notifyWillMoveToWindow(newWindow);
    // The `view` parameter holds a reference, so leaving the old parent can't destroy the view
    // here.
    view->detachFromSuperview();
    view->_superview = this;
    _subviews.insert(_subviews.begin() + std::min(index, _subviews.size()), view);
    // Marked again after linking, because only now can the request reach the new window and
    // schedule a layout.
    view->setNeedsLayout();
    view->didMoveToSuperview();
    if (oldWindow != newWindow)
        view->notifyDidMoveToWindow();
    didAddSubview(view.get());
    view->damageExtent();
}

void View::detachFromSuperview()
{
    if (!_superview)
        return;
    View* parent = _superview;
    parent->willRemoveSubview(this);
    // Where it was drawn needs drawing again without it.
    parent->raiseDisplayFlag();
    // Must come before _superview is cleared: without a parent, extentInSuperview() is an empty
    // rectangle and the old place would not be redrawn.
    parent->reportDamage(extentInSuperview());
    auto& siblings = parent->_subviews;
    auto found = std::find_if(siblings.begin(), siblings.end(), [&](auto& v) { return v.get() == this; });
    _superview = nullptr;
    if (found != siblings.end())
        siblings.erase(found); // may destroy this view: nothing touches it afterwards
}

void View::removeFromSuperview()
{
    if (!_superview)
        return;
    // The parent's list may hold the last reference, and the hooks below still run on this view
    // after it has left.
    auto keepAlive = shared_from_this();
    Window* oldWindow = window();
    // Focus is given up while the view is still attached, as the window can no longer be found
    // from it afterwards.
    if (isFirstResponder())
        resignFirstResponder();
    willMoveToSuperview(nullptr);
    if (oldWindow)
        notifyWillMoveToWindow(nullptr);
    detachFromSuperview();
    didMoveToSuperview();
    if (oldWindow)
        notifyDidMoveToWindow();
}

void View::notifyWillMoveToWindow(Window* newWindow)
{
    willMoveToWindow(newWindow);
    // What is no longer on screen stops animating (a pulse must not outlive its screen).
    if (!newWindow)
        removeAllAnimations();
    // Iterates over a copy, since the hooks may add or remove subviews and invalidate iterators
    // into _subviews.
    auto children = _subviews;
    for (auto& child : children)
        child->notifyWillMoveToWindow(newWindow);
}

void View::notifyDidMoveToWindow()
{
    didMoveToWindow();
    auto children = _subviews;
    for (auto& child : children)
        child->notifyDidMoveToWindow();
}

void View::bringSubviewToFront(const View* view)
{
    auto found = std::find_if(_subviews.begin(), _subviews.end(), [&](auto& v) { return v.get() == view; });
    if (found == _subviews.end())
        return;
    // Holds the view across the erase, which could otherwise drop its last reference.
    auto keep = *found;
    _subviews.erase(found);
    _subviews.push_back(keep);
    keep->damageExtent();
}

void View::sendSubviewToBack(const View* view)
{
    auto found = std::find_if(_subviews.begin(), _subviews.end(), [&](auto& v) { return v.get() == view; });
    if (found == _subviews.end())
        return;
    auto keep = *found;
    _subviews.erase(found);
    _subviews.insert(_subviews.begin(), keep);
    keep->damageExtent();
}

bool View::isDescendantOf(const View* ancestor) const
{
    // The walk starts at the view itself, so a view counts as its own descendant; endEditing()
    // relies on this when the view itself has the focus.
    for (const View* v = this; v; v = v->_superview)
        if (v == ancestor)
            return true;
    return false;
}

Window* View::window() const
{
    const View* root = this;
    while (root->_superview)
        root = root->_superview;
    // Asks the root through the virtual call, so a root that overrides window() can name a window.
    // A plain root gets null, and the comparison keeps it from calling itself forever.
    return root == this ? nullptr : root->window();
}

void View::setHidden(bool hidden)
{
    if (hidden == _hidden)
        return;
    if (hidden && isFirstResponder())
        resignFirstResponder();
    _hidden = hidden;
    // Hiding doesn't alter the extent, so one rectangle is enough, unlike in the setters that
    // compare before and after.
    damageExtent();
}

void View::setAlpha(double alpha)
{
    if (alpha == _alpha)
        return;
    if (Animation::current())
        recordAnimation(AnimatedProperty::Alpha, { presentationAlpha(), 0, 0, 0, 0, 0 }, { alpha, 0, 0, 0, 0, 0 });
    _alpha = alpha;
    damageExtent();
}

void View::setBackgroundColor(Color color)
{
    if (color == _backgroundColor)
        return;
    if (Animation::current())
        recordAnimation(
            AnimatedProperty::BackgroundColor, colorValues(presentationBackgroundColor()), colorValues(color));
    _backgroundColor = color;
    setNeedsDisplay();
}

void View::setClipsToBounds(bool clips)
{
    if (clips == _clipsToBounds)
        return;
    // Clipping decides whether subviews that stick out count towards the extent, so it can change
    // without any frame moving.
    Rect before = extentInSuperview();
    _clipsToBounds = clips;
    damageExtentChange(before);
}

void View::setContentMode(ContentMode mode)
{
    if (mode == _contentMode)
        return;
    _contentMode = mode;
    setNeedsDisplay();
}

void View::setLayer(const LayerStyle& style)
{
    if (style == _layer)
        return;
    Rect before = extentInSuperview();
    _layer = style;
    damageExtentChange(before);
}

std::shared_ptr<View> View::viewWithTag(int tag)
{
    // Views start with tag 0, so a search for 0 finds the receiver itself unless it was given
    // another tag.
    if (_tag == tag)
        return shared_from_this();
    for (const auto& subview : _subviews)
        if (auto found = subview->viewWithTag(tag))
            return found;
    return nullptr;
}

void View::setNeedsDisplay()
{
    setNeedsDisplayInRect(paintedBounds());
}

void View::setNeedsDisplayInRect(Rect rect)
{
    raiseDisplayFlag();
    reportDamage(rect);
}

LayerStyle& View::mutableLayer()
{
    // The change comes after this call: the window measures the view again when it takes its damage.
    setNeedsDisplayInRect(extent());
    if (Window* host = window())
        host->addDamageLater(weak_from_this());
    return _layer;
}

void View::raiseDisplayFlag()
{
    _needsDisplay = true;
    // Stops at the first ancestor already marked, relying on everything above a marked view being
    // marked as well. Clearing the flag on an ancestor alone doesn't break this, but clearing it
    // only above a marked one would stop later changes from reaching the top.
    for (View* view = _superview; view && !view->_needsDisplay; view = view->_superview)
        view->_needsDisplay = true;
}

Rect View::paintedBounds() const
{
    Rect painted = bounds();
    if (_layer.shadowOpacity > 0) {
        // The shadow's rings spread by up to half its radius around its offset shape.
        Rect shape = _layer.shadowPath.value_or(Rect { {}, _frame.size });
        // With the default offset (0, -3) and radius 3, a 100 by 40 view at bounds origin zero has
        // spread 4, and its painted area becomes (-4, -7, 108, 48).
        double spread = _layer.shadowRadius + 1;
        Rect shadow
            = shape.offsetBy(_layer.shadowOffset.width + _boundsOrigin.x, _layer.shadowOffset.height + _boundsOrigin.y)
                  .insetBy(-spread, -spread);
        painted = painted.unionWith(shadow);
    }
    return painted;
}

Rect View::extent() const
{
    Rect drawn = paintedBounds();
    if (!_clipsToBounds)
        for (const auto& subview : _subviews)
            drawn = drawn.unionWith(subview->extentInSuperview());
    return drawn;
}

Rect View::toSuperview(const Rect& rect) const
{
    // With frame (10, 20, 100, 50) and bounds origin (0, 30), the rectangle (0, 40, 100, 10)
    // becomes (0, 10, 100, 10) here and (10, 30, 100, 10) in the superview.
    Rect local = rect.offsetBy(-_boundsOrigin.x, -_boundsOrigin.y);
    if (_transform.isIdentity())
        return local.offsetBy(_frame.x(), _frame.y());
    // Transforms turn about the view's centre.
    double halfWidth = _frame.width() / 2, halfHeight = _frame.height() / 2;
    Rect turned = _transform.applyToRect(local.offsetBy(-halfWidth, -halfHeight));
    return turned.offsetBy(_frame.x() + halfWidth, _frame.y() + halfHeight);
}

Rect View::extentInSuperview() const
{
    return _superview ? toSuperview(extent()) : Rect {};
}

void View::reportDamage(Rect rect) const
{
    const View* view = this;
    // Each step converts to the parent's coordinates, so the loop ends in the root's. The root's
    // frame is left out; only its bounds origin is subtracted. In a tree without a window the
    // damage is dropped.
    for (; view->_superview; view = view->_superview)
        rect = view->toSuperview(rect);
    if (Window* host = view->window())
        host->addDamage(rect.offsetBy(-view->_boundsOrigin.x, -view->_boundsOrigin.y));
}

void View::damageExtent()
{
    raiseDisplayFlag();
    if (_superview)
        _superview->reportDamage(extentInSuperview());
    else
        reportDamage(extent());
}

// The caller measures `before` ahead of its change, and the new extent is read here, so this must
// be called once the new value is stored.
void View::damageExtentChange(const Rect& before)
{
    if (!_superview) {
        // The top of the tree draws at its own origin whatever its frame.
        if (Window* host = window())
            host->damageAll();
        raiseDisplayFlag();
        return;
    }
    raiseDisplayFlag();
    _superview->reportDamage(before);
    _superview->reportDamage(extentInSuperview());
}

void View::setNeedsLayout()
{
    _needsLayout = true;
    if (Window* w = window())
        w->scheduleLayout();
}

void View::layoutIfNeeded()
{
    // lock() gives null for a view not owned by a shared_ptr, where shared_from_this() would
    // throw.
    auto keepAlive = weak_from_this().lock();
    if (_needsLayout) {
        // Cleared before the call, so a setNeedsLayout() made from within layoutSubviews() stays
        // marked for a later pass.
        _needsLayout = false;
        layoutSubviews();
    }
    auto children = _subviews;
    for (auto& child : children)
        if (child->_superview == this)
            child->layoutIfNeeded();
}

void View::sizeToFit()
{
    Size fitted = sizeThatFits(_frame.size);
    // Keeps the top left corner in place, where setBounds and setCenter work from the centre.
    setFrame({ _frame.origin, fitted });
}

void View::resizeSubviews(Size oldSize)
{
    if (!_autoresizesSubviews)
        return;
    auto children = _subviews;
    for (auto& child : children)
        child->autoresize(oldSize, _frame.size);
}

namespace {

    // Spreads `delta` over the flexible parts of one axis in proportion to their current lengths, as
    // the platform does; equal shares when all flexible parts are empty.
    void distribute(double delta, bool flexLead, bool flexSize, bool flexTrail, double lead, double size, double trail,
        double& newLead, double& newSize)
    {
        newLead = lead;
        newSize = size;
        double total = (flexLead ? lead : 0) + (flexSize ? size : 0) + (flexTrail ? trail : 0);
        int count = int(flexLead) + int(flexSize) + int(flexTrail);
        if (count == 0)
            return;
        auto share = [&](bool flexible, double length) {
            if (!flexible)
                return 0.0;
            return total > 0 ? delta * length / total : delta / count;
        };
        // Only the lead and size are returned; the trailing part is what remains. With lead 20,
        // size 60, trail 20, a delta of 50, and size and trail flexible, the total is 80: the size
        // grows by 37.5 to 97.5 and the trail ends at 32.5.
        newLead = lead + share(flexLead, lead);
        newSize = std::max(0.0, size + share(flexSize, size));
    }

} // namespace

void View::autoresize(Size oldSuperSize, Size newSuperSize)
{
    unsigned mask = _autoresizingMask;
    if (mask == AutoresizingNone)
        return;
    Rect f = _frame;
    double x = f.x(), width = f.width(), y = f.y(), height = f.height();
    // The trailing margin comes from the old superview size, because the superview's own frame
    // already holds the new one.
    distribute(newSuperSize.width - oldSuperSize.width, mask & FlexibleLeftMargin, mask & FlexibleWidth,
        mask & FlexibleRightMargin, f.x(), f.width(), oldSuperSize.width - f.maxX(), x, width);
    distribute(newSuperSize.height - oldSuperSize.height, mask & FlexibleTopMargin, mask & FlexibleHeight,
        mask & FlexibleBottomMargin, f.y(), f.height(), oldSuperSize.height - f.maxY(), y, height);
    // Going through setFrame passes the resize on to this view's subviews, and inside an animation
    // makes them animate along.
    setFrame({ x, y, width, height });
}

Point View::convertPointToWindow(Point point) const
{
    for (const View* v = this; v && v->_superview; v = v->_superview) {
        // For a point (1, 1) in a view at (10, 20) under a root with bounds origin (0, 5), the
        // loop gives (11, 21) and the return (11, 16).
        point.x += v->_frame.x() - v->_boundsOrigin.x;
        point.y += v->_frame.y() - v->_boundsOrigin.y;
    }
    // The root (a window or a detached tree's top) contributes its bounds origin only.
    const View* root = this;
    while (root->_superview)
        root = root->_superview;
    return { point.x - root->_boundsOrigin.x, point.y - root->_boundsOrigin.y };
}

Point View::convertPointFromWindow(Point point) const
{
    // The way to the window adds the same offset to every point, so mapping (0, 0) yields that
    // offset and subtracting it reverses the conversion.
    Point zero = convertPointToWindow({ 0, 0 });
    return { point.x - zero.x, point.y - zero.y };
}

Point View::convertPointToView(Point point, const View* target) const
{
    Point inWindow = convertPointToWindow(point);
    return target ? target->convertPointFromWindow(inWindow) : inWindow;
}

Rect View::convertRectToView(Rect rect, const View* target) const
{
    return { convertPointToView(rect.origin, target), rect.size };
}

bool View::pointInside(Point point) const
{
    return bounds().contains(point);
}

std::shared_ptr<View> View::hitTest(Point point)
{
    // A view failing any of these tests hides its whole subtree from touches, including subviews
    // that stick out beyond its bounds.
    if (_hidden || !_userInteractionEnabled || _alpha < 0.01 || !pointInside(point))
        return nullptr;
    for (auto child = _subviews.rbegin(); child != _subviews.rend(); ++child) {
        const auto& sub = *child;
        // With the subview at (10, 100) and bounds origin (0, 50), the point (15, 130) becomes (5,
        // 80).
        Point local { point.x - sub->_frame.x() + sub->_boundsOrigin.x,
            point.y - sub->_frame.y() + sub->_boundsOrigin.y };
        if (auto hit = sub->hitTest(local))
            return hit;
    }
    return shared_from_this();
}

void View::touchesBegan(const Touch& touch)
{
    // An unhandled touch climbs one responder at a time and is dropped where nextResponder()
    // returns null, by default at the top of the tree.
    if (View* next = nextResponder())
        next->touchesBegan(touch);
}

void View::touchesMoved(const Touch& touch)
{
    if (View* next = nextResponder())
        next->touchesMoved(touch);
}

void View::touchesEnded(const Touch& touch)
{
    if (View* next = nextResponder())
        next->touchesEnded(touch);
}

void View::touchesCancelled(const Touch& touch)
{
    if (View* next = nextResponder())
        next->touchesCancelled(touch);
}

bool View::becomeFirstResponder()
{
    Window* w = window();
    if (!w || !canBecomeFirstResponder())
        return false;
    return w->makeFirstResponder(this);
}

bool View::resignFirstResponder()
{
    Window* w = window();
    if (w && w->firstResponder() == this)
        w->makeFirstResponder(nullptr);
    // Also true when the view had no focus to give up.
    return true;
}

bool View::isFirstResponder() const
{
    Window* w = window();
    return w && w->firstResponder() == this;
}

bool View::endEditing()
{
    Window* w = window();
    if (!w || !w->firstResponder() || !w->firstResponder()->isDescendantOf(this))
        return false;
    return w->firstResponder()->resignFirstResponder();
}

void View::recordAnimation(
    AnimatedProperty property, const std::array<double, 6>& from, const std::array<double, 6>& to)
{
    const AnimationOptions* options = Animation::current();
    if (!options || options->totalDuration() <= 0)
        return;
    // Keeps one record per property, the newest. Callers have already sampled the value on screen
    // as `from`, so a fade from 1 to 0 turned back at 0.5 goes on from 0.5 without a jump.
    std::erase_if(_animations, [&](const PropertyAnimation& a) { return a.property == property; });
    _animations.push_back({ property, from, to, RunLoop::main().now() + options->delay, *options });
    Animation::noteAnimated(*this);
}

std::optional<std::array<double, 6>> View::sample(AnimatedProperty property) const
{
    double now = RunLoop::main().now();
    for (const auto& a : _animations) {
        if (a.property != property)
            continue;
        // An expired record counts as none, so the presentation getters fall back to the stored
        // value, which already is the target. The record itself stays in the list.
        if (now >= a.start + a.options.totalDuration())
            return std::nullopt;
        double progress = a.options.progressAt(now - a.start);
        std::array<double, 6> value;
        for (std::size_t i = 0; i < value.size(); ++i)
            value[i] = a.from[i] + (a.to[i] - a.from[i]) * progress;
        return value;
    }
    return std::nullopt;
}

Rect View::presentationFrame() const
{
    auto v = sample(AnimatedProperty::Frame);
    return v ? rectFrom(*v) : _frame;
}

Point View::presentationBoundsOrigin() const
{
    auto v = sample(AnimatedProperty::BoundsOrigin);
    return v ? Point { (*v)[0], (*v)[1] } : _boundsOrigin;
}

double View::presentationAlpha() const
{
    auto v = sample(AnimatedProperty::Alpha);
    return v ? (*v)[0] : _alpha;
}

AffineTransform View::presentationTransform() const
{
    auto v = sample(AnimatedProperty::Transform);
    return v ? transformFrom(*v) : _transform;
}

Color View::presentationBackgroundColor() const
{
    auto v = sample(AnimatedProperty::BackgroundColor);
    return v ? colorFrom(*v) : _backgroundColor;
}

bool View::hasAnimations() const
{
    // Judged by the clock, since expired records may still be in the list.
    double now = RunLoop::main().now();
    for (const auto& a : _animations)
        if (now < a.start + a.options.totalDuration())
            return true;
    if (_transition && now < _transition->start + _transition->options.totalDuration())
        return true;
    return false;
}

void View::removeAllAnimations()
{
    bool had = !_animations.empty() || _transition;
    _animations.clear();
    _transition.reset();
    if (had) {
        // On the way out of a window this runs before the view is detached, so the damage still
        // reaches the old window.
        setNeedsDisplay();
        Animation::viewDroppedAnimations(*this);
    }
}

const View::TransitionRecord* View::transitionAt(double now) const
{
    if (!_transition || now >= _transition->start + _transition->options.totalDuration())
        return nullptr;
    // Points into _transition, so it is valid only until the record is replaced or reset. A record
    // whose start still lies ahead is returned too.
    return &*_transition;
}

Point Touch::locationInView(const View* target) const
{
    return target ? target->convertPointFromWindow(locationInWindow) : locationInWindow;
}

void View::replaceSubviewInSlot(std::shared_ptr<View>& slot, std::shared_ptr<View> replacement, SlotPlacement placement)
{
    if (slot == replacement)
        return;
    // A view that has since moved to another parent is left where it is.
    if (slot && slot->superview() == this)
        slot->removeFromSuperview();
    // Filled before the view is added, so hooks such as didAddSubview already find the new view in
    // the slot. A null replacement just empties it.
    slot = std::move(replacement);
    if (!slot)
        return;
    if (placement == SlotPlacement::Back)
        insertSubview(slot, 0);
    else
        addSubview(slot);
}

} // namespace veltrane::kit
