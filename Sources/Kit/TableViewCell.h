#pragma once

#include "Kit/Button.h"
#include "Kit/ImageView.h"
#include "Kit/IndexPath.h"
#include "Kit/Label.h"
#include "Kit/View.h"

#include <memory>
#include <string>

namespace veltrane::kit {

class TableView;

enum class TableViewCellStyle { Default, Subtitle, Value1, Value2 };
enum class TableViewCellAccessory { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class TableViewCellSelectionStyle { None, Blue, Gray };
enum class TableViewCellEditingStyle { None, Delete, Insert };

// One row of a table: a content view holding the text label, the detail label and the image view
// as its style places them, an accessory on the right, and a delete control in edit mode.
class TableViewCell : public View {
public:
    static constexpr double accessoryWidth = 20;
    static constexpr double editingIndent = 32;
    static constexpr double deselectDuration = 0.3;

    TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    const char* className() const override { return "TableViewCell"; }

    TableViewCellStyle style() const { return _style; }
    const std::string& reuseIdentifier() const { return _reuseIdentifier; }
    // Called when the table hands the cell out again; the override calls the base.
    virtual void prepareForReuse();

    std::shared_ptr<View> contentView() const { return _contentView; }
    std::shared_ptr<Label> textLabel() const { return _textLabel; }
    // Only the subtitle and value styles show it.
    std::shared_ptr<Label> detailTextLabel() const { return _detailTextLabel; }
    std::shared_ptr<ImageView> imageView() const { return _imageView; }

    TableViewCellAccessory accessoryType() const { return _accessoryType; }
    void setAccessoryType(TableViewCellAccessory type);
    std::shared_ptr<View> accessoryView() const { return _accessoryView; }
    void setAccessoryView(std::shared_ptr<View> view);
    // The view Kit made for the accessory type (a chevron or check mark's place, or the detail
    // button); null for no type. It is in the cell only while no custom accessory view replaces it.
    std::shared_ptr<View> standardAccessoryView() const { return _standardAccessory; }
    std::shared_ptr<View> backgroundView() const { return _backgroundView; }
    void setBackgroundView(std::shared_ptr<View> view);
    std::shared_ptr<View> selectedBackgroundView() const { return _selectedBackgroundView; }
    TableViewCellSelectionStyle selectionStyle() const { return _selectionStyle; }
    void setSelectionStyle(TableViewCellSelectionStyle style);

    bool isSelected() const { return _selected; }
    // Animated, a selection that goes away fades out (the platform's deselect).
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return _highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated = false);

    bool isEditing() const { return _editing; }
    void setEditing(bool editing, TableViewCellEditingStyle style);
    TableViewCellEditingStyle editingStyle() const { return _editingStyle; }
    // The round control on the left in edit mode, and the confirmation button it reveals.
    std::shared_ptr<Button> editingControl() const { return _editingControl; }
    std::shared_ptr<Button> deleteConfirmationButton() const { return _deleteButton; }
    bool isShowingDeleteConfirmation() const { return _showingDeleteConfirmation; }
    void setShowingDeleteConfirmation(bool showing);

    TableView* tableView() const { return _tableView; }
    void setTableView(TableView* table) { _tableView = table; }

    void layoutSubviews() override;
    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;

private:
    void applyHighlight(bool animated = false);
    void fadeOutSelection();

    TableViewCellStyle _style;
    std::string _reuseIdentifier;
    std::shared_ptr<View> _contentView;
    std::shared_ptr<Label> _textLabel;
    std::shared_ptr<Label> _detailTextLabel;
    std::shared_ptr<ImageView> _imageView;
    TableViewCellAccessory _accessoryType = TableViewCellAccessory::None;
    std::shared_ptr<View> _accessoryView;
    std::shared_ptr<View> _standardAccessory;
    std::shared_ptr<View> _backgroundView;
    std::shared_ptr<View> _selectedBackgroundView;
    // Whether _selectedBackgroundView is the shade made from the selection style (not the app's).
    bool _madeSelectedBackground = false;
    TableViewCellSelectionStyle _selectionStyle = TableViewCellSelectionStyle::Blue;
    bool _selected = false;
    bool _highlighted = false;
    bool _editing = false;
    TableViewCellEditingStyle _editingStyle = TableViewCellEditingStyle::None;
    std::shared_ptr<Button> _editingControl;
    std::shared_ptr<Button> _deleteButton;
    bool _showingDeleteConfirmation = false;
    TableView* _tableView = nullptr;
    bool _touchTracking = false;
};

} // namespace veltrane::kit
