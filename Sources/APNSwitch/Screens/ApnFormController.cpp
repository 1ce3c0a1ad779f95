/*
 * Runs a form of labelled text fields whose rows are built once, in `viewDidLoad`, and handed to
 * the table by row number. Typed text moves from a field into `_tempValues` when its editing ends,
 * and `save` also collects the field still being edited. `save` then validates those values, not
 * the fields, writes the record, and only after a successful write goes on to the settings screen.
 * Each field's tag is its row, which ties the field, its stored value and its successor together.
 */
#include "APNSwitch/Screens/ApnFormController.h"

#include "APNSwitch/Screens/ApnAlert.h"
#include "APNSwitch/Screens/ApnBackButton.h"
#include "APNSwitch/Screens/MainApnSetController.h"
#include "Kit/BarButtonItem.h"
#include "Kit/ImageView.h"
#include "Kit/NavigationController.h"

namespace veltrane {

namespace {
    constexpr const char* cellIdentifier = "ApnFormCell";
} // namespace

ApnFormController::ApnFormController(ApnFormInput::Form form, std::string title)
    : _form(form)
{
    setTitle(std::move(title));
}

ApnFormController::~ApnFormController() = default;

void ApnFormController::setOutlet(const std::string& name, const std::shared_ptr<kit::View>& view)
{
    // If the view is no table view the cast gives null, and `viewDidLoad` builds its own
    // background and table.
    if (name == "tableView")
        _tableView = std::dynamic_pointer_cast<kit::TableView>(view);
}

void ApnFormController::viewDidLoad()
{
    navigationItem().setLeftBarButtonItem(ApnBackButton::item(weakAction(&ApnFormController::back)));
    auto saveItem = kit::BarButtonItem::withTitle(saveTitle, kit::BarButtonItemStyle::Bordered);
    // The controller owns its navigation item and so this action; a strong capture would make a
    // cycle that keeps the form alive for good.
    std::weak_ptr<kit::ViewController> weak = weak_from_this();
    saveItem->setAction([weak] {
        if (auto strong = std::static_pointer_cast<ApnFormController>(weak.lock()))
            strong->saveAction();
    });
    navigationItem().setRightBarButtonItem(saveItem);

    // The background goes in before the table so that it lies behind it, and the table's clear
    // colour lets it show.
    if (!_tableView) {
        auto background = std::make_shared<kit::ImageView>(kit::Image::named("tablebackImg.png"));
        background->setFrame(view()->bounds());
        background->setAutoresizingMask(kit::FlexibleSize);
        view()->addSubview(background);
        _tableView = std::make_shared<kit::TableView>(view()->bounds());
        _tableView->setAutoresizingMask(kit::FlexibleSize);
        view()->addSubview(_tableView);
    }
    _tableView->setBackgroundColor(kit::Color::clearColor());
    _tableView->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
    _tableView->setAllowsSelection(false);
    // Room below the rows, so the lower fields can be scrolled above the keyboard.
    _tableView->setTableFooterView(std::make_shared<kit::View>(kit::Rect { 0, 0, 320, roomBelowRows }));
    // The cells must exist before the table gets its data source and reloads, because
    // `cellForRowAtIndexPath` just returns them from `_cells`.
    for (int row = 0; row < fieldCount; ++row)
        _cells[static_cast<std::size_t>(row)] = makeRow(row);
    _tableView->setDataSource(self<kit::TableViewDataSource>());
    _tableView->setDelegate(self<kit::TableViewDelegate>());
    _tableView->reloadData();
}

std::shared_ptr<kit::TableViewCell> ApnFormController::makeRow(int row)
{
    auto cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, cellIdentifier);
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(kit::Color::clearColor());

    auto label = std::make_shared<kit::Label>(labelFrame);
    label->setText(fieldLabels[row]);
    label->setFont(kit::Font::boldSystemFont(14));
    label->setBackgroundColor(kit::Color::clearColor());
    cell->contentView()->addSubview(label);

    auto field = std::make_shared<kit::TextField>(fieldFrame);
    // The tag is the key under which the text is stored and the base for finding the next field,
    // so it must equal the row's index in `_fields`.
    field->setTag(row);
    field->setPlaceholder(placeholderFor(row));
    field->setKeyboardType(row == ApnFormInput::RowDesc ? kit::KeyboardType::Default
            : row == ApnFormInput::RowPort              ? kit::KeyboardType::NumberPad
                                                        : kit::KeyboardType::EmailAddress);
    field->setSecureTextEntry(row == ApnFormInput::RowPwd);
    field->setAutocorrectionType(kit::TextAutocorrection::No);
    field->setAutocapitalizationType(kit::TextAutocapitalization::None);
    field->setClearsOnBeginEditing(false);
    field->setReturnKeyType(returnKey());
    field->setDelegate(self<kit::TextFieldDelegate>());
    // The form holds its fields in `_fields`, so a strong capture here would be a cycle too.
    std::weak_ptr<kit::ViewController> weak = weak_from_this();
    field->addAction(
        [weak](kit::Control& sender) {
            if (auto strong = std::static_pointer_cast<ApnFormController>(weak.lock()))
                strong->textFieldDone(static_cast<kit::TextField&>(sender));
        },
        kit::ControlEventEditingDidEndOnExit);
    cell->contentView()->addSubview(field);

    _labels[static_cast<std::size_t>(row)] = label;
    _fields[static_cast<std::size_t>(row)] = field;
    return cell;
}

int ApnFormController::numberOfRowsInSection(kit::TableView&, int)
{
    return fieldCount;
}

// A row outside the range is clamped to the nearest one: -1 gives the first cell, and `fieldCount`
// gives the last.
std::shared_ptr<kit::TableViewCell> ApnFormController::cellForRowAtIndexPath(kit::TableView&, kit::IndexPath path)
{
    // Six fixed rows, kept whole: a field must not lose its text to cell reuse.
    return _cells[static_cast<std::size_t>(std::clamp(path.row, 0, fieldCount - 1))];
}

std::optional<kit::IndexPath> ApnFormController::willSelectRowAtIndexPath(kit::TableView&, kit::IndexPath)
{
    return std::nullopt;
}

void ApnFormController::textFieldDidBeginEditing(kit::TextField& field)
{
    _textFieldBeingEdited = field.self<kit::TextField>();
}

void ApnFormController::textFieldDidEndEditing(kit::TextField& field)
{
    _tempValues[field.tag()] = field.text();
    // Cleared only if it still names this field. Should the next field begin editing before this
    // one ends, the newer reference survives.
    if (_textFieldBeingEdited.lock().get() == &field)
        _textFieldBeingEdited.reset();
}

void ApnFormController::textFieldDone(kit::TextField& sender)
{
    // Wraps around, so with six fields the return key in the last one, tag 5, leads to (5 + 1) % 6
    // = 0, the first.
    int next = (sender.tag() + 1) % fieldCount;
    _fields[static_cast<std::size_t>(next)]->becomeFirstResponder();
}

// Needs the fields that `viewDidLoad` creates. Only the fields change; `_tempValues`, which `save`
// validates, is left alone.
void ApnFormController::showTexts(const std::array<std::string, fieldCount>& texts)
{
    for (int row = 0; row < fieldCount; ++row)
        _fields[static_cast<std::size_t>(row)]->setText(texts[static_cast<std::size_t>(row)]);
}

void ApnFormController::save()
{
    // The field in use has not ended editing, so its latest text is not in `_tempValues` yet;
    // without this step the last thing typed would be missed.
    if (auto editing = _textFieldBeingEdited.lock())
        _tempValues[editing->tag()] = editing->text();
    // Yields either a message for the user or a complete record, and the two branches below rely
    // on it being one or the other.
    auto checked = ApnFormInput::validated(_tempValues, _form, startingRecord());
    if (auto* message = std::get_if<std::string>(&checked)) {
        // The form stays open with what was typed.
        ApnAlert::show(*message);
        return;
    }
    // Editing ends only after validation has passed, so a refused form keeps its cursor where the
    // user was typing.
    view()->endEditing();
    if (!write(std::get<ApnInfo>(checked))) {
        // Nothing was saved: the form stays open with what was typed, so it can be changed.
        ApnAlert::show(saveFailedMessage);
        return;
    }
    goApnSetingView();
}

void ApnFormController::goApnSetingView()
{
    auto* navigation = navigationController();
    if (!navigation)
        return;
    // Taken while the form is still in the stack and held as a shared pointer, so the push below
    // does not depend on the form's own link to the stack after `leaveAfterSave`.
    auto shared = navigation->self<kit::NavigationController>();
    auto settings = MainApnSetController::make();
    // Opens the settings on the list that the record belongs to: segment 0 for the Internet list,
    // 1 for the other.
    settings->setDefaultSegmentValue(listKind() == ApnListKind::Internet ? 0 : 1);
    // Keeps this form alive while it leaves the stack.
    auto keepAlive = shared_from_this();
    leaveAfterSave();
    shared->pushViewController(settings, true);
}

// Leaves without validating or writing, so whatever was typed is not saved.
void ApnFormController::back()
{
    view()->endEditing();
    if (auto* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

} // namespace veltrane
