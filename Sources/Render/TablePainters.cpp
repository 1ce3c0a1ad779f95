/*
 * Adds what tables and their cells show on top of their content. The table pass draws the scroll
 * indicators, then shifts into content coordinates for the row lines and, in grouped tables, the
 * section boxes. The cell pass works in the cell's own coordinates and draws the accessory mark
 * and the bar of the editing control. Both are overlays because they must cover what the cells
 * have painted.
 */
#include "Render/TablePainters.h"

#include "Kit/TableView.h"
#include "Kit/TableViewCell.h"
#include "Render/Drawing.h"
#include "Render/ScrollViewPainter.h"

namespace veltrane::render {

namespace {

    constexpr double groupedCornerRadius = 10;

    // The line takes the row's bottom point, inside the row, so neighbouring rows don't shift.
    void drawSeparator(cairo_t* cairo, const kit::Rect& row, const kit::Color& colour)
    {
        Drawing::fillRect(cairo, { row.minX(), row.maxY() - 1, row.width(), 1 }, colour);
    }

    void drawGroupedSection(cairo_t* cairo, const kit::Rect& box, const kit::Color& background, const kit::Color& line)
    {
        // Whatever the first and last cells painted square outside the rounded box gives way to the
        // table's background.
        cairo_save(cairo);
        // Under the even-odd rule the area inside both paths stays unfilled. Only the four corners
        // and a one point rim around the box take the background colour, and the cells inside
        // remain visible. The save and restore keep this rule from leaking into later fills.
        cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_rectangle(cairo, box.x() - 1, box.y() - 1, box.width() + 2, box.height() + 2);
        Drawing::roundedRectPath(cairo, box, groupedCornerRadius);
        Drawing::setColor(cairo, background);
        cairo_fill(cairo);
        cairo_restore(cairo);
        // Stroked after the fill, so that the outline covers the edge of the cut corners.
        Drawing::strokeRect(cairo, box, line, 1, groupedCornerRadius);
    }

    // The chevron or check mark's place: Kit's own accessory view, while no custom one replaces it
    // (the detail button draws itself).
    const kit::View* drawnAccessory(const kit::TableViewCell& cell)
    {
        auto type = cell.accessoryType();
        if (type != kit::TableViewCellAccessory::DisclosureIndicator && type != kit::TableViewCellAccessory::Checkmark)
            return nullptr;
        auto standard = cell.standardAccessoryView();
        // The superview test tells whether the standard view is really in place. It also means its
        // frame is in the cell's coordinates, as the cell painter needs.
        return standard && standard->superview() == &cell ? standard.get() : nullptr;
    }

} // namespace

void TableViewPainter::paintOverlay(const kit::View& view, PaintContext& context) const
{
    const auto& table = static_cast<const kit::TableView&>(view);
    // A table is a scroll view: its indicators too.
    ScrollViewPainter().paintOverlay(view, context);
    cairo_t* cairo = context.cairo;
    kit::Point offset = view.presentationBoundsOrigin();
    kit::Rect visible { offset, view.bounds().size };
    kit::Color line = table.separatorColor();
    bool separators = table.separatorStyle() != kit::TableViewSeparatorStyle::None;
    cairo_save(cairo);
    // Cell frames and group boxes are in content coordinates: with an offset of 300, a row at 500
    // is drawn at 200.
    cairo_translate(cairo, -offset.x, -offset.y);
    for (const auto& cell : table.visibleCells()) {
        auto path = table.indexPathForCell(*cell);
        // A cell without an index path is skipped, as its place in the section can't be known.
        if (!separators || !path || cell->isHidden())
            continue;
        // In a grouped table the last row gets no line, because the box outline already closes the
        // section there. Plain tables draw one under every row that gets this far.
        bool lastInSection = path->row + 1 >= table.numberOfRowsInSection(path->section);
        if (table.style() == kit::TableViewStyle::Plain || !lastInSection)
            drawSeparator(cairo, cell->frame(), line);
    }
    // Without separators a grouped table draws no box either: its cells draw their own backgrounds.
    if (table.style() == kit::TableViewStyle::Grouped && separators) {
        for (int section = 0; section < table.numberOfSections(); ++section) {
            kit::Rect box = table.rectForGroupInSection(section);
            // Sections scrolled out of sight are skipped, as are those with an empty box.
            if (box.isEmpty() || !box.intersects(visible))
                continue;
            drawGroupedSection(cairo, box, view.presentationBackgroundColor(), line);
        }
    }
    cairo_restore(cairo);
}

void TableViewCellPainter::paintOverlay(const kit::View& view, PaintContext& context) const
{
    const auto& cell = static_cast<const kit::TableViewCell&>(view);
    cairo_t* cairo = context.cairo;
    if (const kit::View* accessory = drawnAccessory(cell); accessory && !accessory->isHidden()) {
        kit::Rect r = accessory->frame();
        // On a highlighted or selected cell both marks turn white to stand out.
        bool light = cell.isHighlighted() || cell.isSelected();
        cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
        if (cell.accessoryType() == kit::TableViewCellAccessory::Checkmark) {
            Drawing::setColor(cairo, light ? kit::Color::whiteColor() : kit::Color::rgb(0.2, 0.3, 0.5));
            cairo_set_line_width(cairo, 2.5);
            // The tick runs from the left middle down to a low point at 40% of the width, then up
            // past the right edge. A 10 by 10 frame at the origin gives (0, 5), (4, 8), (12, 0).
            cairo_move_to(cairo, r.minX(), r.midY());
            cairo_line_to(cairo, r.minX() + r.width() * 0.4, r.maxY() - 2);
            cairo_line_to(cairo, r.maxX() + 2, r.minY());
        } else {
            Drawing::setColor(cairo, light ? kit::Color::whiteColor() : kit::Color::white(0.5, 1));
            cairo_set_line_width(cairo, 3);
            cairo_move_to(cairo, r.minX() + 2, r.minY() + 1.5);
            cairo_line_to(cairo, r.maxX() - 2, r.midY());
            cairo_line_to(cairo, r.minX() + 2, r.maxY() - 1.5);
        }
        cairo_stroke(cairo);
    }
    // The control can exist without being in the view tree, so its superview is checked too. The
    // bar is 60% of its width and centred: 18 points for a control 30 wide.
    if (auto control = cell.editingControl(); control && control->superview() && !control->isHidden()) {
        kit::Rect r = control->frame();
        Drawing::fillRect(
            cairo, { r.midX() - r.width() * 0.3, r.midY() - 1.5, r.width() * 0.6, 3 }, kit::Color::whiteColor(), 1);
    }
}

} // namespace veltrane::render
