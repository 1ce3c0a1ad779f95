/*
 * Turns the top navigation item and the one under it into subviews: a left view or back button, a
 * title label or title view, and a right view. setItems stores both items and listens to the top
 * one; a change there, or in a bar button item on show, leads back to rebuild, which swaps the new
 * views into their slots and lays them out. The closures kept by items and buttons hold the bar
 * weakly and test that handle before using the raw pointer.
 */
#include "Kit/NavigationBar.h"

#include "Kit/TextMeasurer.h"

#include <algorithm>

namespace veltrane::kit {

namespace {
    // Returned by reference, so the setter replaces the pointer in place; the local static is
    // created at first use.
    std::shared_ptr<NavigationBarAppearance>& installedAppearance()
    {
        static std::shared_ptr<NavigationBarAppearance> appearance;
        return appearance;
    }

    std::shared_ptr<Button> makeBarButton(const std::string& title, const Image& image, bool bordered)
    {
        auto button = std::make_shared<Button>(ButtonType::Custom);
        button->titleLabel()->setFont(Font::boldSystemFont(12));
        if (!title.empty())
            button->setTitle(title);
        if (!image.isEmpty())
            button->setImage(image);
        // A disabled item shows dimmed.
        button->setTitleColor(Color::white(1, 0.45), ControlStateDisabled);
        Size text = title.empty() ? Size {} : TextMeasurer::sizeOfText(title, button->titleLabel()->font());
        // The widest need wins: a text 24 wide with an image 16 wide gives max(44, 26, 30) = 44,
        // and a text 6 wide without an image stays at 30.
        double width = std::max({ text.width + 20, image.size().width + 10, 30.0 });
        button->setFrame({ 0, 0, width, 30 });
        if (bordered) {
            button->mutableLayer().cornerRadius = 5;
            button->mutableLayer().borderWidth = 1;
            button->mutableLayer().borderColor = Color::white(0, 0.4);
        }
        return button;
    }
} // namespace

NavigationBar::NavigationBar()
    : NavigationBar(Rect { 0, 0, 320, height })
{
}

NavigationBar::NavigationBar(Rect frame)
    : View(frame)
    , _titleLabel(std::make_shared<Label>())
{
    setAutoresizingMask(FlexibleWidth);
    setBackgroundColor(Color::rgb(0.43, 0.52, 0.63));
    _titleLabel->setFont(Font::boldSystemFont(20));
    _titleLabel->setTextColor(Color::whiteColor());
    _titleLabel->setTextAlignment(TextAlignment::Center);
    _titleLabel->setAdjustsFontSizeToFitWidth(true);
    _titleLabel->setMinimumFontSize(14);
    // The label remains a subview throughout; rebuild hides it while a title view is shown.
    addSubview(_titleLabel);
}

// Bars consult the observer as they move, so a new one hears nothing about bars already in place
// until their next move. Null removes it.
void NavigationBar::setAppearance(std::shared_ptr<NavigationBarAppearance> appearance)
{
    installedAppearance() = std::move(appearance);
}

std::shared_ptr<NavigationBarAppearance> NavigationBar::appearance()
{
    return installedAppearance();
}

void NavigationBar::setBackgroundImage(Image image)
{
    _backgroundImage = std::move(image);
    setNeedsDisplay();
}

void NavigationBar::setTintColor(std::optional<Color> color)
{
    _tintColor = color;
    if (color)
        setBackgroundColor(*color);
    setNeedsDisplay();
}

// The bar must already be held by a shared_ptr here, or the weak handle is empty and the change
// handler does nothing.
void NavigationBar::setItems(std::shared_ptr<NavigationItem> top, std::shared_ptr<NavigationItem> back)
{
    // An old top that becomes the back item keeps its handler, so retitling it still refreshes the
    // back button.
    if (_topItem && _topItem != top && _topItem != back)
        _topItem->setChangeHandler(nullptr);
    _topItem = std::move(top);
    _backItem = std::move(back);
    if (_topItem) {
        NavigationBar* self = this;
        // The item lives in the controller, the bar in the view tree: whichever goes first, the
        // handler is cleared by the next setItems or by the bar's rebuild.
        std::weak_ptr<View> weak = weak_from_this();
        _topItem->setChangeHandler([weak, self] {
            if (weak.lock())
                self->rebuild();
        });
    }
    rebuild();
}

// Just two levels are held: after pushing A, B and C, the top is C, the back item is B, and the
// bar has let go of A.
void NavigationBar::pushNavigationItem(std::shared_ptr<NavigationItem> item)
{
    auto below = _topItem;
    setItems(std::move(item), below);
}

std::shared_ptr<View> NavigationBar::viewForItem(const std::shared_ptr<BarButtonItem>& item)
{
    if (!item)
        return nullptr;
    // A retitled or re-enabled item ("删除" becoming "完成") shows at once.
    NavigationBar* self = this;
    std::weak_ptr<View> weakBar = weak_from_this();
    std::weak_ptr<BarButtonItem> weakShown = item;
    // An item taken off the bar may still carry this handler, so it checks that the item is one of
    // the top item's two before rebuilding.
    item->setChangeHandler([weakBar, self, weakShown] {
        auto bar = weakBar.lock();
        auto shown = weakShown.lock();
        if (!bar || !shown || !self->_topItem)
            return;
        if (self->_topItem->leftBarButtonItem() == shown || self->_topItem->rightBarButtonItem() == shown)
            self->rebuild();
    });
    if (item->customView())
        return item->customView();
    std::shared_ptr<Button> button;
    if (item->systemItem() == BarButtonSystemItem::Info)
        button = std::make_shared<Button>(ButtonType::InfoLight);
    else
        button = makeBarButton(item->title(), item->image(), item->style() != BarButtonItemStyle::Plain);
    button->setEnabled(item->isEnabled());
    std::weak_ptr<BarButtonItem> weakItem = item;
    button->addAction(
        [weakItem](Control&) {
            // The strong handle keeps the item alive while its action runs, even if that action
            // replaces it.
            if (auto strong = weakItem.lock())
                strong->trigger();
        },
        ControlEventTouchUpInside);
    return button;
}

void NavigationBar::rebuild()
{
    // Holds the bar for the length of the rebuild, in case swapping subviews drops the last other
    // reference to it.
    auto keepAlive = weak_from_this().lock();
    std::shared_ptr<View> left, right, title;
    std::shared_ptr<Button> back;
    if (_topItem) {
        left = viewForItem(_topItem->leftBarButtonItem());
        right = viewForItem(_topItem->rightBarButtonItem());
        title = _topItem->titleView();
        _titleLabel->setText(_topItem->title());
        if (!left && _backItem && !_topItem->hidesBackButton()) {
            auto backItem = _backItem->backBarButtonItem();
            // The lower item's own back item decides the text, even when its title is empty. With
            // no back item and the title "Albums" the button reads "Albums"; a back item with an
            // empty title gives "Back".
            std::string text = backItem ? backItem->title() : _backItem->title();
            back = makeBarButton(text.empty() ? "Back" : text, Image(), true);
            NavigationBar* self = this;
            std::weak_ptr<View> weak = weak_from_this();
            back->addAction(
                [weak, self](Control&) {
                    if (weak.lock() && self->_backAction)
                        self->_backAction();
                },
                ControlEventTouchUpInside);
        }
    } else {
        _titleLabel->setText("");
    }
    replaceSubviewInSlot(_leftView, left);
    replaceSubviewInSlot(_rightView, right);
    replaceSubviewInSlot(_titleView, title);
    // The slots are View pointers, so the Button field is swapped through a View copy and then set
    // by itself.
    std::shared_ptr<View> backView = back;
    std::shared_ptr<View> currentBack = _backButton;
    replaceSubviewInSlot(currentBack, backView);
    _backButton = back;
    // Reads the slot just filled, so this must follow the swap of the title view.
    _titleLabel->setHidden(_titleView != nullptr);
    setNeedsLayout();
    layoutSubviews();
}

void NavigationBar::layoutSubviews()
{
    Rect b = bounds();
    double leftEdge = 5, rightEdge = b.width() - 5;
    // Each placed view moves its edge inwards by its width plus a gap of 5, and is centred
    // vertically at its own size.
    auto place = [&](const std::shared_ptr<View>& view, bool atLeft) {
        if (!view)
            return;
        Size s = view->frame().size;
        double x = atLeft ? leftEdge : rightEdge - s.width;
        view->setFrame({ x, (b.height() - s.height) / 2, s.width, s.height });
        if (atLeft)
            leftEdge = x + s.width + 5;
        else
            rightEdge = x - 5;
    };
    place(_leftView ? _leftView : std::static_pointer_cast<View>(_backButton), true);
    place(_rightView, false);
    // The title is centred on the bar, kept clear of the side items.
    double side = std::max(leftEdge, b.width() - rightEdge);
    // With a bar 320 wide, a left view 50 wide and nothing on the right, the left edge is 60 and
    // the right margin 5, so side is 60 and the box runs from 60 for 200. Wide side views give a
    // width of 0, not a negative one.
    Rect titleBox { side, 0, std::max(0.0, b.width() - 2 * side), b.height() };
    if (_titleView) {
        Size s = _titleView->frame().size;
        _titleView->setFrame({ (b.width() - s.width) / 2, (b.height() - s.height) / 2, s.width, s.height });
    }
    _titleLabel->setFrame(titleBox);
}

void NavigationBar::didMoveToSuperview()
{
    // Leaving a superview also arrives here, with none set, and is not reported.
    if (superview())
        if (auto a = installedAppearance())
            a->navigationBarDidMoveToSuperview(*this);
}

void NavigationBar::willMoveToWindow(Window* window)
{
    if (window)
        if (auto a = installedAppearance())
            a->navigationBarWillMoveToWindow(*this, window);
}

} // namespace veltrane::kit
