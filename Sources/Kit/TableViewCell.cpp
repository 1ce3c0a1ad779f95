/*
 * Builds and lays out one table row and keeps its look in step with selection, touches,
 * accessories and edit mode. The accessory and edit setters attach or detach subviews and request
 * a layout; layoutSubviews then reads which controls are attached to decide how much width the
 * content view gets. Selection and highlight both go through applyHighlight, which shows or fades
 * a single shade. Taps and confirmed deletions are handed to the owning table, held as a raw
 * pointer that is tested for null before use.
 */
#include "Kit/TableViewCell.h"

#include "Kit/Animation.h"
#include "Kit/TableView.h"

#include <algorithm>

namespace veltrane::kit {

// The 320 by 44 frame is only a starting size. All four inner views exist in every style, so later
// code uses them without null checks.
TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect { 0, 0, 320, 44 })
    , _style(style)
    , _reuseIdentifier(std::move(reuseIdentifier))
    , _contentView(std::make_shared<View>(Rect { 0, 0, 320, 44 }))
    , _textLabel(std::make_shared<Label>())
    , _detailTextLabel(std::make_shared<Label>())
    , _imageView(std::make_shared<ImageView>())
{
    setBackgroundColor(Color::whiteColor());
    addSubview(_contentView);
    _contentView->addSubview(_imageView);
    _contentView->addSubview(_textLabel);
    if (style != TableViewCellStyle::Default)
        _contentView->addSubview(_detailTextLabel);
    switch (style) {
    case TableViewCellStyle::Default:
        _textLabel->setFont(Font::boldSystemFont(20));
        break;
    case TableViewCellStyle::Subtitle:
        _textLabel->setFont(Font::boldSystemFont(18));
        _detailTextLabel->setFont(Font::systemFont(14));
        _detailTextLabel->setTextColor(Color::grayColor());
        break;
    case TableViewCellStyle::Value1:
        _textLabel->setFont(Font::boldSystemFont(17));
        _detailTextLabel->setFont(Font::systemFont(17));
        _detailTextLabel->setTextColor(Color::rgb(0.22, 0.33, 0.53));
        _detailTextLabel->setTextAlignment(TextAlignment::Right);
        break;
    case TableViewCellStyle::Value2:
        _textLabel->setFont(Font::boldSystemFont(12));
        _textLabel->setTextColor(Color::rgb(0.32, 0.4, 0.57));
        _textLabel->setTextAlignment(TextAlignment::Right);
        _detailTextLabel->setFont(Font::boldSystemFont(15));
        break;
    }
}

// Neither flag is cleared with animation, so a reused row does not appear mid-fade. Text, image,
// accessory and edit mode stay as they were and must be set again for the new row.
void TableViewCell::prepareForReuse()
{
    setSelected(false);
    setHighlighted(false);
    setShowingDeleteConfirmation(false);
}

void TableViewCell::setAccessoryType(TableViewCellAccessory type)
{
    _accessoryType = type;
    if (_standardAccessory)
        _standardAccessory->removeFromSuperview();
    _standardAccessory = nullptr;
    if (type == TableViewCellAccessory::DetailDisclosureButton)
        _standardAccessory = std::make_shared<Button>(ButtonType::DetailDisclosure);
    else if (type != TableViewCellAccessory::None)
        _standardAccessory = std::make_shared<View>(Rect { 0, 0, 10, 14 });
    // A custom accessory view wins: the standard one is still made, but stays detached until
    // setAccessoryView(nullptr) brings it back.
    if (_standardAccessory && !_accessoryView)
        addSubview(_standardAccessory);
    setNeedsLayout();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view)
{
    if (_accessoryView)
        _accessoryView->removeFromSuperview();
    _accessoryView = std::move(view);
    if (_accessoryView) {
        if (_standardAccessory)
            _standardAccessory->removeFromSuperview();
        addSubview(_accessoryView);
    } else if (_standardAccessory) {
        addSubview(_standardAccessory);
    }
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view)
{
    replaceSubviewInSlot(_backgroundView, std::move(view), SlotPlacement::Back);
    setNeedsLayout();
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style)
{
    if (style == _selectionStyle)
        return;
    _selectionStyle = style;
    // The shade made for the old style gives way to one of the new style.
    if (_madeSelectedBackground) {
        _selectedBackgroundView->removeFromSuperview();
        _selectedBackgroundView = nullptr;
        _madeSelectedBackground = false;
    }
    // A lit row gets a shade in the new color at once; with style None the labels and image lose
    // their highlight too.
    applyHighlight();
}

void TableViewCell::setSelected(bool selected, bool animated)
{
    _selected = selected;
    applyHighlight(animated);
}

void TableViewCell::setHighlighted(bool highlighted, bool animated)
{
    _highlighted = highlighted;
    applyHighlight(animated);
}

void TableViewCell::applyHighlight(bool animated)
{
    // Either flag lights the row, so ending a touch on a selected row leaves it lit. Style None
    // suppresses the light without changing the flags.
    bool lit = (_selected || _highlighted) && _selectionStyle != TableViewCellSelectionStyle::None;
    _textLabel->setHighlighted(lit);
    _detailTextLabel->setHighlighted(lit);
    _imageView->setHighlighted(lit);
    // Made when the row first lights up, then kept while detached so that later selections reuse
    // it.
    if (lit && !_selectedBackgroundView) {
        auto shade = std::make_shared<View>(bounds());
        shade->setBackgroundColor(_selectionStyle == TableViewCellSelectionStyle::Gray ? Color::white(0.85, 1)
                                                                                       : Color::rgb(0.02, 0.55, 0.96));
        shade->setAutoresizingMask(FlexibleSize);
        _selectedBackgroundView = shade;
        _madeSelectedBackground = true;
    }
    if (_selectedBackgroundView) {
        if (lit) {
            // Lit again while fading out: whole at once.
            _selectedBackgroundView->removeAllAnimations();
            // Without this wrapper, a caller's animation block would turn the reset to full alpha
            // into a fade-in.
            Animation::performWithoutAnimation([&] { _selectedBackgroundView->setAlpha(1); });
            if (!_selectedBackgroundView->superview())
                insertSubviewAbove(_selectedBackgroundView, _backgroundView.get());
        } else if (_selectedBackgroundView->superview() == this) {
            if (animated && window()) {
                fadeOutSelection();
            } else {
                _selectedBackgroundView->removeAllAnimations();
                _selectedBackgroundView->removeFromSuperview();
            }
        }
    }
    setNeedsDisplay();
}

// The shade stays attached while it fades and is detached in the completion. The row may have been
// selected again by then, so the completion works out the lit state afresh.
void TableViewCell::fadeOutSelection()
{
    auto shade = _selectedBackgroundView;
    if (shade->hasAnimations())
        return; // already on its way out
    std::weak_ptr<View> weakCell = weak_from_this();
    std::weak_ptr<View> weakShade = shade;
    Animation::animate(
        deselectDuration, [&] { shade->setAlpha(0); },
        [weakCell, weakShade](bool) {
            auto cell = std::static_pointer_cast<TableViewCell>(weakCell.lock());
            auto gone = weakShade.lock();
            // A shade dropped by setSelectionStyle during the fade no longer belongs to the cell
            // and is left alone.
            if (!cell || !gone || cell->_selectedBackgroundView != gone)
                return;
            bool lit
                = (cell->_selected || cell->_highlighted) && cell->_selectionStyle != TableViewCellSelectionStyle::None;
            if (!lit && gone->superview() == cell.get())
                gone->removeFromSuperview();
            // Reset after the detach, so the shade does not flash back before it goes.
            Animation::performWithoutAnimation([&] { gone->setAlpha(1); });
        });
}

void TableViewCell::setEditing(bool editing, TableViewCellEditingStyle style)
{
    _editing = editing;
    _editingStyle = editing ? style : TableViewCellEditingStyle::None;
    // Editing with style None is valid: the row hides its accessory but gets no round control.
    bool control = editing && style != TableViewCellEditingStyle::None;
    if (control && !_editingControl) {
        _editingControl = std::make_shared<Button>(ButtonType::Custom, Rect { 0, 0, 28, 28 });
        _editingControl->setBackgroundColor(Color::redColor());
        _editingControl->mutableLayer().cornerRadius = 14;
        // The cell owns the button and the button holds this action, so a strong pointer here
        // would form a cycle and keep both alive. The cell must already be owned by a shared_ptr,
        // or the weak pointer is empty and taps do nothing.
        std::weak_ptr<View> weak = weak_from_this();
        _editingControl->addAction(
            [weak](Control&) {
                if (auto cell = std::static_pointer_cast<TableViewCell>(weak.lock()))
                    cell->setShowingDeleteConfirmation(!cell->isShowingDeleteConfirmation());
            },
            ControlEventTouchUpInside);
    }
    if (_editingControl) {
        if (control && !_editingControl->superview()) {
            // In place at once; inside an animation block (an animated edit mode) it fades in.
            Animation::performWithoutAnimation([&] {
                // Set before attaching, so the control does not slide in from the corner. In a row
                // 44 high, y is (44 - 28) / 2 = 8, matching layoutSubviews.
                _editingControl->setFrame({ 8, (bounds().height() - 28) / 2, 28, 28 });
                _editingControl->setAlpha(0);
            });
            addSubview(_editingControl);
            _editingControl->setAlpha(1);
        } else if (!control && _editingControl->superview())
            _editingControl->removeFromSuperview();
    }
    if (!editing)
        setShowingDeleteConfirmation(false);
    setNeedsLayout();
}

void TableViewCell::setShowingDeleteConfirmation(bool showing)
{
    if (showing == _showingDeleteConfirmation)
        return;
    _showingDeleteConfirmation = showing;
    if (showing && !_deleteButton) {
        _deleteButton = std::make_shared<Button>(ButtonType::Custom, Rect { 0, 0, 64, 30 });
        _deleteButton->setTitle("删除"); // the platform's own title, in the handsets' language
        _deleteButton->setBackgroundColor(Color::redColor());
        _deleteButton->mutableLayer().cornerRadius = 5;
        std::weak_ptr<View> weak = weak_from_this();
        _deleteButton->addAction(
            [weak](Control&) {
                auto cell = std::static_pointer_cast<TableViewCell>(weak.lock());
                // The table is read at the moment of the tap, so a cell without one ignores it.
                // Removing the row is left to the table.
                if (cell && cell->_tableView)
                    cell->_tableView->commitDeletion(*cell);
            },
            ControlEventTouchUpInside);
    }
    if (_deleteButton) {
        if (showing)
            addSubview(_deleteButton);
        else if (_deleteButton->superview())
            _deleteButton->removeFromSuperview();
    }
    setNeedsLayout();
}

void TableViewCell::layoutSubviews()
{
    Rect b = bounds();
    if (_backgroundView)
        _backgroundView->setFrame(b);
    if (_selectedBackgroundView)
        _selectedBackgroundView->setFrame(b);
    double left = 0;
    if (_editingControl && _editingControl->superview()) {
        _editingControl->setFrame({ 8, (b.height() - 28) / 2, 28, 28 });
        // The control ends at 8 + 28 = 36 and the content starts at 32 + 8 = 40.
        left = editingIndent + 8;
    }
    double right = b.width();
    if (_deleteButton && _deleteButton->superview()) {
        // In a row 320 wide the button spans 246 to 310 and the content ends at 240. It takes this
        // space ahead of any accessory.
        _deleteButton->setFrame({ b.width() - 74, (b.height() - 30) / 2, 64, 30 });
        right = b.width() - 80;
    } else if (View* accessory = _accessoryView ? _accessoryView.get() : _standardAccessory.get()) {
        if (!_editing) {
            // The accessory keeps its own size. At 10 by 14 in a 320 by 44 row it lands at x =
            // 300, y = 15, and the content ends at 290.
            Size s = accessory->frame().size;
            accessory->setFrame({ b.width() - s.width - 10, (b.height() - s.height) / 2, s.width, s.height });
            right = b.width() - s.width - 20;
        }
    }
    // Hidden and not detached, so the first layout after editing can simply show it again.
    if (_editing && (_accessoryView || _standardAccessory)) {
        if (auto* accessory = _accessoryView ? _accessoryView.get() : _standardAccessory.get())
            accessory->setHidden(true);
    } else if (auto* accessory = _accessoryView ? _accessoryView.get() : _standardAccessory.get()) {
        accessory->setHidden(false);
    }
    _contentView->setFrame({ left, 0, std::max(0.0, right - left), b.height() });

    // Standard placement of the image and the labels inside the content view.
    Rect content = _contentView->bounds();
    Size imageSize = _imageView->image().size();
    double x = 10;
    if (!imageSize.isEmpty()) {
        _imageView->setFrame({ 0, (content.height() - imageSize.height) / 2, imageSize.width, imageSize.height });
        // An image 29 wide starts the text at 39; without an image it starts at 10.
        x = imageSize.width + 10;
    } else {
        _imageView->setFrame({});
    }
    double width = std::max(0.0, content.width() - x - 10);
    switch (_style) {
    case TableViewCellStyle::Default:
        _textLabel->setFrame({ x, 0, width, content.height() });
        break;
    case TableViewCellStyle::Subtitle: {
        double textHeight = _textLabel->font().lineHeight();
        // An empty detail takes no height, which centers the title alone. With line heights of 22
        // and 18 in a row 44 high, top is 2 and the detail starts at 24.
        double detailHeight = _detailTextLabel->text().empty() ? 0 : _detailTextLabel->font().lineHeight();
        double top = (content.height() - textHeight - detailHeight) / 2;
        _textLabel->setFrame({ x, top, width, textHeight });
        _detailTextLabel->setFrame({ x, top + textHeight, width, detailHeight });
        break;
    }
    case TableViewCellStyle::Value1: {
        // The detail gets its width first and the title takes the rest less a gap of 6. With x =
        // 10, width = 300 and a detail 80 wide, the detail starts at 230 and the title is 214
        // wide.
        Size detail = _detailTextLabel->sizeThatFits({});
        double detailWidth = std::min(detail.width, width);
        _detailTextLabel->setFrame({ x + width - detailWidth, 0, detailWidth, content.height() });
        _textLabel->setFrame({ x, 0, std::max(0.0, width - detailWidth - 6), content.height() });
        break;
    }
    case TableViewCellStyle::Value2:
        // The fixed title column of 67 plus a gap of 6 lines up the details of rows whose images
        // are equally wide.
        _textLabel->setFrame({ x, 0, 67, content.height() });
        _detailTextLabel->setFrame({ x + 73, 0, std::max(0.0, width - 73), content.height() });
        break;
    }
}

void TableViewCell::touchesBegan(const Touch&)
{
    // Decided once at touch down: if selection becomes allowed later, the rest of this touch is
    // still ignored.
    _touchTracking = _tableView && _tableView->allowsSelectionNow();
    if (_touchTracking)
        setHighlighted(true);
}

// Movement changes nothing; the lift position alone decides, so a finger that strays out and
// returns still selects.
void TableViewCell::touchesMoved(const Touch&)
{
}

void TableViewCell::touchesEnded(const Touch& touch)
{
    if (!_touchTracking)
        return;
    _touchTracking = false;
    // Keeps the cell alive in case the table lets go of it while handling the selection.
    auto keepAlive = weak_from_this().lock();
    Point p = touch.locationInView(this);
    bool inside = p.x >= 0 && p.y >= 0 && p.x <= frame().width() && p.y <= frame().height();
    // A tap that counts leaves the highlight on here; only a lift outside, or a missing table,
    // clears it.
    if (inside && _tableView)
        _tableView->userSelected(*this);
    else
        setHighlighted(false);
}

void TableViewCell::touchesCancelled(const Touch&)
{
    _touchTracking = false;
    setHighlighted(false);
}

} // namespace veltrane::kit
