/*
 * Lays out sectioned rows from cached geometry and keeps cells only for the rows in view. Answers
 * from the data source and delegate are gathered into _geometry by rebuildGeometry;
 * layoutVisibleRows then turns the visible span into flat row numbers, pools the cells outside it
 * and requests the missing ones. _visible is keyed by those flat numbers, so reloads empty it and
 * row changes rekey it around the rebuild. Several setters only mark the geometry stale and leave
 * the work to the next layout pass.
 */
#include "Kit/TableView.h"

#include "Kit/Animation.h"
#include "Kit/Label.h"
#include "Kit/TableSectionIndexView.h"

#include <algorithm>

namespace veltrane::kit {

namespace {
    constexpr double plainTitleHeight = 22;
    constexpr double groupedTitleHeaderHeight = 46;
    constexpr double groupedTitleFooterHeight = 40;
    // Height of a grouped section's header or footer when it has no title and the delegate names
    // no height.
    constexpr double groupedGap = 10;
    constexpr double groupedTitleInset = 20;
    constexpr double plainTitleInset = 12;
} // namespace

TableView::TableView(Rect frame, TableViewStyle style)
    : ScrollView(frame)
    , _style(style)
    , _sectionHeaderHeight(style == TableViewStyle::Plain ? plainTitleHeight : groupedTitleHeaderHeight)
    , _sectionFooterHeight(style == TableViewStyle::Plain ? plainTitleHeight : groupedTitleFooterHeight)
{
    // Lists bounce even when short, so a pull works on an empty list.
    setAlwaysBounceVertical(true);
    setBackgroundColor(style == TableViewStyle::Plain ? Color::whiteColor() : Color::rgb(0.77, 0.8, 0.83));
}

TableView::~TableView()
{
    // A cell can be held elsewhere and outlive the table, so the visible ones are told to forget
    // it; pooled cells were detached before they were enqueued.
    for (auto& [flat, cell] : _visible)
        cell->setTableView(nullptr);
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource)
{
    _dataSource = std::move(dataSource);
    _geometryValid = false;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate)
{
    _tableDelegate = delegate;
    // The delegate is kept twice: above with its table type, and in the base class as a scroll
    // delegate. An empty or expired pointer clears the base class's one too.
    std::weak_ptr<ScrollViewDelegate> scrollDelegate;
    if (auto strong = delegate.lock())
        scrollDelegate = std::static_pointer_cast<ScrollViewDelegate>(strong);
    ScrollView::setDelegate(scrollDelegate);
    _geometryValid = false;
    setNeedsLayout();
}

void TableView::setRowHeight(double height)
{
    // Row heights are stored in _geometry, so a new default takes effect only through a rebuild.
    _rowHeight = height;
    _geometryValid = false;
    setNeedsLayout();
}

void TableView::setGroupedRowInset(double inset)
{
    // The inset is applied when rows are framed and is not part of _geometry, which therefore
    // stays valid.
    _groupedRowInset = inset;
    setNeedsLayout();
    setNeedsDisplay();
}

void TableView::setSectionIndexMinimumDisplayRowCount(int rows)
{
    _sectionIndexMinimumRows = rows;
    setNeedsLayout();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view)
{
    // The view's height is counted in the geometry, so swapping it needs a rebuild and not just a
    // layout pass.
    replaceSubviewInSlot(_tableHeaderView, std::move(view));
    updateGeometry();
}

void TableView::setTableFooterView(std::shared_ptr<View> view)
{
    replaceSubviewInSlot(_tableFooterView, std::move(view));
    updateGeometry();
}

void TableView::setBackgroundView(std::shared_ptr<View> view)
{
    // Placed behind the other subviews, which is why layoutVisibleRows inserts cells at index 1
    // when there is a background view.
    replaceSubviewInSlot(_backgroundView, std::move(view), SlotPlacement::Back);
    setNeedsLayout();
}

double TableView::headerHeightFor(int section, const std::optional<std::string>& title) const
{
    // The delegate's height wins even when it is 0, and 0 means no header view is made. The cast
    // is needed because delegate calls take a mutable table.
    if (auto d = _tableDelegate.lock())
        if (auto h = d->heightForHeaderInSection(const_cast<TableView&>(*this), section))
            return *h;
    if (_style == TableViewStyle::Grouped)
        return title ? _sectionHeaderHeight : groupedGap;
    return title ? _sectionHeaderHeight : 0;
}

// Follows the same order as the header: the delegate's height, then the title's, then the style's
// default. A titled footer gets 22 in a plain table and 40 in a grouped one; an untitled one gets
// 0 or 10.
double TableView::footerHeightFor(int section, const std::optional<std::string>& title) const
{
    if (auto d = _tableDelegate.lock())
        if (auto h = d->heightForFooterInSection(const_cast<TableView&>(*this), section))
            return *h;
    if (_style == TableViewStyle::Grouped)
        return title ? _sectionFooterHeight : groupedGap;
    return title ? _sectionFooterHeight : 0;
}

void TableView::rebuildGeometry()
{
    // Set before the source and delegate are called, so that a scroll request made from one of
    // their answers does not start a second rebuild.
    _geometryValid = true;
    auto source = _dataSource.lock();
    auto delegate = _tableDelegate.lock();
    double headerHeight = _tableHeaderView ? _tableHeaderView->frame().height() : 0;
    // The geometry is filled in order: reset with the table header's height, one addSection per
    // section, then finish with the footer's height before contentHeight is read.
    _geometry.reset(headerHeight);
    _headerTitles.clear();
    _footerTitles.clear();
    _indexTitles.clear();
    // A negative count is taken as 0, and without a source the table has no sections.
    int sections = source ? std::max(0, source->numberOfSectionsInTableView(*this)) : 0;
    std::vector<double> heights;
    for (int section = 0; section < sections; ++section) {
        int rows = std::max(0, source->numberOfRowsInSection(*this, section));
        // The vector is reused, so assign first puts each row back to the default. Three rows with
        // a delegate height of 60 for row 1 give 44, 60, 44.
        heights.assign(rows, _rowHeight);
        if (delegate)
            for (int row = 0; row < rows; ++row)
                if (auto h = delegate->heightForRowAtIndexPath(*this, { section, row }))
                    heights[row] = *h;
        auto headerTitle = source->titleForHeaderInSection(*this, section);
        auto footerTitle = source->titleForFooterInSection(*this, section);
        // One entry is stored per section even when there is no title, because layoutSectionViews
        // looks titles up by section number.
        _headerTitles.push_back(headerTitle);
        _footerTitles.push_back(footerTitle);
        _geometry.addSection(headerHeightFor(section, headerTitle), heights, footerHeightFor(section, footerTitle));
    }
    _geometry.finish(_tableFooterView ? _tableFooterView->frame().height() : 0);
    if (source)
        _indexTitles = source->sectionIndexTitlesForTableView(*this);
    setContentSize({ frame().width(), _geometry.contentHeight() });
}

// Must run while _visible still matches the geometry, before a rebuild renumbers the rows. Cells
// are kept for reuse, but section views are dropped and made again by the next layout.
void TableView::recycleAllCells()
{
    for (auto& [flat, cell] : _visible) {
        cell->removeFromSuperview();
        cell->setTableView(nullptr);
        _pool.enqueue(cell);
    }
    _visible.clear();
    for (auto& [section, view] : _headerViews)
        view->removeFromSuperview();
    for (auto& [section, view] : _footerViews)
        view->removeFromSuperview();
    _headerViews.clear();
    _footerViews.clear();
}

void TableView::reloadData()
{
    recycleAllCells();
    // A reload forgets the selection, since its path may name another row in the new data;
    // updateGeometry keeps it.
    if (_selected)
        _selected.reset();
    rebuildGeometry();
    layoutVisibleRows();
}

// The visible cells are pooled here too, so the layout at the end requests a cell again for each
// row in view.
void TableView::updateGeometry()
{
    recycleAllCells();
    rebuildGeometry();
    layoutVisibleRows();
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, bool animated)
{
    changeRows(paths, {}, animated);
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, bool animated)
{
    changeRows({}, paths, animated);
}

std::optional<IndexPath> TableView::pathAfterChange(
    IndexPath path, const std::vector<IndexPath>& deleted, const std::vector<IndexPath>& inserted)
{
    // Deletions name rows as they were, insertions rows as they are now (ascending).
    int row = path.row;
    // Each deletion is compared with the original path.row and not the running count, because
    // deletions use the old numbering.
    for (const auto& gone : deleted) {
        if (gone.section != path.section)
            continue;
        if (gone.row == path.row)
            return std::nullopt;
        if (gone.row < path.row)
            --row;
    }
    // The order matters because each insertion is compared with the row as shifted so far. Row 4
    // with row 1 deleted becomes 3; insertions at 0 and 3 then move it to 4 and to 5.
    for (const auto& added : inserted)
        if (added.section == path.section && added.row <= row)
            ++row;
    return IndexPath { path.section, row };
}

void TableView::changeRows(std::vector<IndexPath> deleted, std::vector<IndexPath> inserted, bool animated)
{
    int sectionsBefore = _geometry.numberOfSections();
    auto source = _dataSource.lock();
    // Stale geometry gives no old numbering to map from, and without a source there are no new
    // rows to ask for, so both cases also take the full layout, unanimated.
    if (!_geometryValid || !source || source->numberOfSectionsInTableView(*this) != sectionsBefore) {
        // A change of sections: everything is laid out again.
        updateGeometry();
        return;
    }
    // These are the function's own copies, so the caller's lists keep their order.
    std::sort(deleted.begin(), deleted.end());
    std::sort(inserted.begin(), inserted.end());
    // Keep the cells of rows that stay, under their new places; the deleted rows' cells leave.
    std::vector<std::pair<IndexPath, std::shared_ptr<TableViewCell>>> staying;
    std::vector<std::shared_ptr<TableViewCell>> leaving;
    // This has to happen before rebuildGeometry, because only the old geometry can turn the flat
    // numbers in _visible into paths.
    for (auto& [flat, cell] : _visible) {
        if (auto moved = pathAfterChange(_geometry.indexPath(flat), deleted, inserted))
            staying.emplace_back(*moved, cell);
        else
            leaving.push_back(cell);
    }
    // The selection follows its row to the new place and is cleared when that row is deleted.
    if (_selected)
        _selected = pathAfterChange(*_selected, deleted, inserted);
    // The section views stay (the sections are the same) and move with their rows.
    _visible.clear();
    rebuildGeometry();
    for (auto& [path, cell] : staying) {
        // A path the new geometry does not contain, as when the source reports fewer rows than the
        // changes imply, sends its cell out with the deleted ones.
        if (auto flat = _geometry.flatIndex(path))
            _visible[*flat] = cell;
        else
            leaving.push_back(cell);
    }
    bool animate = animated && window();
    // Retiring comes before the layout so that, unanimated, these cells are already in the pool
    // when new rows need one. Animated, they reach it only after their fade.
    for (auto& cell : leaving)
        retireCell(cell, animate);
    if (!animate) {
        layoutVisibleRows();
        return;
    }
    // Holds the flat numbers of the surviving rows. A cell found under another number after the
    // layout has just arrived, whether its row was inserted or was pulled into view by a deletion.
    std::set<std::size_t> before;
    for (auto& [flat, cell] : _visible)
        before.insert(flat);
    // The rows below close up (or open) the gap while the deleted ones fade; new rows fade in.
    Animation::animate(rowAnimationDuration, [&] { layoutVisibleRows(); });
    for (auto& entry : _visible) {
        if (before.count(entry.first))
            continue;
        // A plain name: lambdas cannot capture a structured binding everywhere.
        TableViewCell& arriving = *entry.second;
        // The alpha drops to 0 at once, which gives the fade its starting value.
        Animation::performWithoutAnimation([&] { arriving.setAlpha(0); });
        Animation::animate(rowAnimationDuration, [&] { arriving.setAlpha(1); });
    }
}

void TableView::retireCell(const std::shared_ptr<TableViewCell>& cell, bool animated)
{
    // Detached before the fade starts, since the table may be gone before the fade ends.
    cell->setTableView(nullptr);
    if (!animated) {
        cell->removeFromSuperview();
        _pool.enqueue(cell);
        return;
    }
    // The completion holds both weakly, so a pending fade keeps neither alive. If only the table
    // is gone, the cell is still removed and restored but not pooled.
    std::weak_ptr<View> weakTable = weak_from_this();
    std::weak_ptr<TableViewCell> weakCell = cell;
    Animation::animate(
        rowAnimationDuration, [&] { cell->setAlpha(0); },
        [weakTable, weakCell](bool) {
            auto table = std::static_pointer_cast<TableView>(weakTable.lock());
            auto gone = weakCell.lock();
            if (!gone)
                return;
            gone->removeFromSuperview();
            // The alpha goes back to 1 before pooling, so the next row to take this cell does not
            // inherit the fade's 0.
            Animation::performWithoutAnimation([&] { gone->setAlpha(1); });
            if (table)
                table->_pool.enqueue(gone);
        });
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, bool animated)
{
    if (animated && window()) {
        // Only the reloaded rows differ between the two pictures, so a fade of the table fades them.
        AnimationOptions options;
        options.duration = rowAnimationDuration;
        // The method calls itself with animated false inside the transition; the inner block stops
        // the new cells' own changes from being animated on top of the fade.
        Animation::transition(*this, Transition::Fade, options,
            [&] { Animation::performWithoutAnimation([&] { reloadRowsAtIndexPaths(paths, false); }); });
        return;
    }
    for (const auto& path : paths) {
        auto flat = _geometry.flatIndex(path);
        if (!flat)
            continue;
        auto found = _visible.find(*flat);
        // A row without a visible cell needs nothing now, as its content is requested when it
        // comes into view.
        if (found == _visible.end())
            continue;
        found->second->removeFromSuperview();
        found->second->setTableView(nullptr);
        _pool.enqueue(found->second);
        _visible.erase(found);
    }
    // The emptied places make this request the rows again. The geometry is not rebuilt, so they
    // keep their old heights.
    layoutVisibleRows();
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    return _pool.dequeue(identifier);
}

void TableView::configureCell(TableViewCell& cell, IndexPath path)
{
    cell.setTableView(this);
    // The style stays None unless the table is editing and the source allows the row; then the
    // delegate chooses, or Delete applies when there is no delegate.
    TableViewCellEditingStyle style = TableViewCellEditingStyle::None;
    if (_editing) {
        auto source = _dataSource.lock();
        bool canEdit = source && source->canEditRowAtIndexPath(*this, path);
        if (canEdit) {
            auto delegate = _tableDelegate.lock();
            style = delegate ? delegate->editingStyleForRowAtIndexPath(*this, path) : TableViewCellEditingStyle::Delete;
        }
    }
    cell.setEditing(_editing, style);
    // The table keeps the selection by path, so a reused cell must be brought to the state of its
    // new row here.
    cell.setSelected(_selected && *_selected == path);
}

void TableView::layoutSubviews()
{
    // Setters that only marked the geometry stale get their rebuild here.
    if (!_geometryValid)
        rebuildGeometry();
    layoutVisibleRows();
}

void TableView::boundsOriginDidChange(Point oldOrigin)
{
    // Rows follow the offset at once, so what a scroll callback sees is already in place.
    if (_geometryValid)
        layoutVisibleRows();
    ScrollView::boundsOriginDidChange(oldOrigin);
}

void TableView::boundsSizeDidChange(Size oldSize)
{
    ScrollView::boundsSizeDidChange(oldSize);
    // Only the content width follows the new size; the heights gathered earlier are kept.
    if (oldSize.width != frame().width())
        setContentSize({ frame().width(), contentSize().height });
    if (_geometryValid)
        layoutVisibleRows();
}

void TableView::layoutVisibleRows()
{
    // Callbacks and scroll changes during a layout can lead back here. The nested call returns at
    // once, because _visible is being walked and filled.
    if (_inLayout)
        return;
    _inLayout = true;
    // A callback may release the last owner of the table, so the table holds on to itself until
    // the method ends.
    auto keepAlive = weak_from_this().lock();
    double top = contentOffset().y;
    double bottom = top + frame().height();
    double width = frame().width();
    double rowInset = _style == TableViewStyle::Grouped ? _groupedRowInset : 0;
    // Rows of a plain list leave the index strip its room, so their accessories stay clear of it.
    double indexRoom = _style == TableViewStyle::Plain && isShowingSectionIndex() ? sectionIndexWidth : 0;

    if (_backgroundView)
        _backgroundView->setFrame({ contentOffset().x, top, width, frame().height() });

    // The range includes first and leaves out last: 3 and 8 mean rows 3 to 7.
    auto [first, last] = _geometry.rowsIn(top, bottom);
    // Cells that left the view go to the pool first, so the new rows can take them.
    for (auto it = _visible.begin(); it != _visible.end();) {
        if (it->first < first || it->first >= last) {
            // This copy keeps the cell alive after erase drops the map's reference.
            auto cell = it->second;
            it = _visible.erase(it);
            cell->removeFromSuperview();
            cell->setTableView(nullptr);
            _pool.enqueue(cell);
        } else {
            ++it;
        }
    }
    auto source = _dataSource.lock();
    auto delegate = _tableDelegate.lock();
    for (std::size_t flat = first; flat < last; ++flat) {
        // In a 320-point table with the default inset a grouped row starts at x 10 and is 300
        // wide; a plain row beside the index strip is 290 wide.
        Rect rowFrame { rowInset, _geometry.rowTop(flat), width - 2 * rowInset - indexRoom, _geometry.rowHeight(flat) };
        auto found = _visible.find(flat);
        if (found != _visible.end()) {
            found->second->setFrame(rowFrame);
            continue;
        }
        if (!source)
            break;
        IndexPath path = _geometry.indexPath(flat);
        ++_cellRequests;
        auto cell = source->cellForRowAtIndexPath(*this, path);
        // An empty cell stands in when the source returns none, so the row has an entry in
        // _visible and is not requested again on each pass.
        if (!cell)
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "");
        _visible[flat] = cell;
        // A row that comes into view starts where it belongs, even inside an animated change.
        Animation::performWithoutAnimation([&] {
            configureCell(*cell, path);
            cell->setFrame(rowFrame);
            // New cells go in at the bottom, just above the background view if there is one, so
            // that section views and the index strip stay on top of them.
            insertSubview(cell, _backgroundView ? 1 : 0);
            cell->layoutIfNeeded();
        });
        // Called after the cell is configured and framed, so the delegate's changes are not
        // overwritten by that setup.
        if (delegate)
            delegate->willDisplayCell(*this, *cell, path);
    }
    layoutSectionViews(top, bottom);
    layoutTableHeaderAndFooter();
    _inLayout = false;
}

std::shared_ptr<View> TableView::makeTitleView(const std::string& title, bool header) const
{
    // The views are built with height 0; layoutSectionViews sets the real height and the flexible
    // mask stretches the label with it. The label's width must therefore already fit its
    // container: 320 points leave 296 in a plain bar and 280 in a grouped holder.
    auto label = std::make_shared<Label>();
    label->setText(title);
    if (_style == TableViewStyle::Plain) {
        // The bar spans the table; its title starts a little in from the edge.
        auto bar = std::make_shared<View>(Rect { 0, 0, frame().width(), 0 });
        bar->setBackgroundColor(Color::rgb(0.6, 0.65, 0.7, 0.9));
        label->setFont(Font::boldSystemFont(18));
        label->setTextColor(Color::whiteColor());
        label->setFrame({ plainTitleInset, 0, std::max(0.0, frame().width() - 2 * plainTitleInset), 0 });
        label->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        bar->addSubview(label);
        return bar;
    }
    label->setFont(header ? Font::boldSystemFont(17) : Font::systemFont(15));
    label->setTextColor(Color::rgb(0.3, 0.34, 0.42));
    label->setTextAlignment(header ? TextAlignment::Left : TextAlignment::Center);
    label->setNumberOfLines(0);
    // The section view spans the table; its title keeps clear of the sides, inside the group's edge.
    auto holder = std::make_shared<View>(Rect { 0, 0, frame().width(), 0 });
    label->setFrame({ groupedTitleInset, 0, std::max(0.0, frame().width() - 2 * groupedTitleInset), 0 });
    label->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    holder->addSubview(label);
    return holder;
}

std::shared_ptr<View> TableView::headerViewForSection(int section) const
{
    // Only sections laid out in the current span have an entry, so a section out of view, or one
    // with no header height, gives null.
    auto found = _headerViews.find(section);
    return found == _headerViews.end() ? nullptr : found->second;
}

void TableView::layoutSectionViews(double top, double bottom)
{
    // Plain names: lambdas below capture them (structured bindings cannot be captured everywhere).
    auto sectionSpan = _geometry.sectionsIn(top, bottom);
    int firstSection = sectionSpan.first;
    int lastSection = sectionSpan.second;
    // Views of sections outside the span are discarded, not pooled, so a section that scrolls back
    // asks the delegate again.
    auto drop = [&](std::map<int, std::shared_ptr<View>>& views) {
        for (auto it = views.begin(); it != views.end();) {
            if (it->first < firstSection || it->first >= lastSection) {
                it->second->removeFromSuperview();
                it = views.erase(it);
            } else {
                ++it;
            }
        }
    };
    drop(_headerViews);
    drop(_footerViews);
    auto delegate = _tableDelegate.lock();
    double width = frame().width();
    // Plain headers stick below the top inset: an offset of 100 with an inset of 20 puts them at
    // 120.
    double visibleTop = top + contentInset().top;
    // A section view made now starts where it belongs; one already shown moves (animated inside a
    // row change).
    auto place = [](View& view, Rect target, bool fresh) {
        if (fresh)
            Animation::performWithoutAnimation([&] { view.setFrame(target); });
        else
            view.setFrame(target);
    };
    for (int section = firstSection; section < lastSection; ++section) {
        double headerHeight = _geometry.headerHeight(section);
        bool fresh = false;
        if (headerHeight > 0) {
            auto& view = _headerViews[section];
            if (!view) {
                // The delegate's view comes first, then one made from the title, then a blank one.
                // The entry is thus always filled, and the delegate is asked once for as long as
                // the section stays in the span.
                view = delegate ? delegate->viewForHeaderInSection(*this, section) : nullptr;
                if (!view && _headerTitles[section])
                    view = makeTitleView(*_headerTitles[section], true);
                if (!view)
                    view = std::make_shared<View>();
                addSubview(view);
                fresh = true;
            }
            double y = _geometry.headerTop(section);
            if (_style == TableViewStyle::Plain) {
                // Plain headers stay at the top while their section scrolls under them.
                double sectionEnd = _geometry.footerTop(section);
                // With a header of 22 at 100 and rows ending at 300, a visible top of 50 gives
                // 100, 150 gives 150, and 290 gives 278, where the section's end pushes the header
                // up. The max keeps the upper bound from falling below the lower one when the rows
                // are shorter than the header, which std::clamp requires.
                y = std::clamp(visibleTop, y, std::max(y, sectionEnd - headerHeight));
            }
            place(*view, { 0, y, width, headerHeight }, fresh);
            // A stuck header overlaps its rows, and views added after it would otherwise cover it.
            bringSubviewToFront(view.get());
        }
        double footerHeight = _geometry.footerHeight(section);
        fresh = false;
        if (footerHeight > 0) {
            auto& view = _footerViews[section];
            if (!view) {
                view = delegate ? delegate->viewForFooterInSection(*this, section) : nullptr;
                if (!view && _footerTitles[section])
                    view = makeTitleView(*_footerTitles[section], false);
                if (!view)
                    view = std::make_shared<View>();
                addSubview(view);
                fresh = true;
            }
            // Footers do not stick; they keep their place after the section's rows in both styles.
            place(*view, { 0, _geometry.footerTop(section), width, footerHeight }, fresh);
        }
    }
    if (isShowingSectionIndex()) {
        if (!_indexView) {
            _indexView = std::make_shared<TableSectionIndexView>(*this);
            addSubview(_indexView);
        }
        // Handed over on each pass, so that an existing strip picks up new titles after a rebuild.
        std::static_pointer_cast<TableSectionIndexView>(_indexView)->setTitles(_indexTitles);
        // The strip lies inside the scrolled content, so it is moved with the offset to appear
        // fixed at the right edge.
        _indexView->setFrame(
            { contentOffset().x + width - sectionIndexWidth, top, sectionIndexWidth, frame().height() });
        // Raised after the headers, which span the full width and would otherwise cover it.
        bringSubviewToFront(_indexView.get());
    } else if (_indexView) {
        _indexView->removeFromSuperview();
        _indexView = nullptr;
    }
}

void TableView::layoutTableHeaderAndFooter()
{
    double width = frame().width();
    // Only the position and width are set here. The height is the view's own, for which
    // rebuildGeometry reserved room, so after changing it updateGeometry has to run to move the
    // rows.
    if (_tableHeaderView)
        _tableHeaderView->setFrame({ 0, 0, width, _tableHeaderView->frame().height() });
    if (_tableFooterView)
        _tableFooterView->setFrame({ 0, _geometry.tableFooterTop(), width, _tableFooterView->frame().height() });
}

bool TableView::isShowingSectionIndex() const
{
    if (_indexTitles.empty())
        return false;
    std::size_t rows = _geometry.totalRows();
    // With the default minimum of 0 an empty table would pass the first test, hence the second. A
    // negative minimum counts as 0, which also keeps the cast from wrapping to a huge number.
    return rows >= static_cast<std::size_t>(std::max(0, _sectionIndexMinimumRows)) && rows > 0;
}

Rect TableView::rectForRowAtIndexPath(IndexPath path) const
{
    auto flat = _geometry.flatIndex(path);
    if (!flat)
        return {};
    // Spans the whole table width, while the cell's own frame is narrower in a grouped table or
    // beside the index strip.
    return { 0, _geometry.rowTop(*flat), frame().width(), _geometry.rowHeight(*flat) };
}

Rect TableView::rectForGroupInSection(int section) const
{
    // The range is checked before the geometry is asked, so an unknown section counts as one
    // without rows.
    int rows = section >= 0 && section < _geometry.numberOfSections() ? _geometry.numberOfRows(section) : 0;
    if (_style != TableViewStyle::Grouped || rows == 0)
        return {};
    Rect first = rectForRowAtIndexPath({ section, 0 });
    Rect last = rectForRowAtIndexPath({ section, rows - 1 });
    double width = frame().width();
    // Two 44-point rows starting at y 56 in a 320-point table give x 10, y 56, width 300 and
    // height 88.
    return { _groupedRowInset, first.y(), std::max(0.0, width - 2 * _groupedRowInset), last.maxY() - first.y() };
}

Rect TableView::rectForHeaderInSection(int section) const
{
    if (section < 0 || section >= _geometry.numberOfSections())
        return {};
    // This is the header's place in the content, not where a stuck plain header currently shows.
    return { 0, _geometry.headerTop(section), frame().width(), _geometry.headerHeight(section) };
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) const
{
    // Only y counts, so a point beside an inset row still finds that row.
    return _geometry.rowAt(point.y);
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const
{
    // Cells are compared by address, so one that has gone back to the pool is not found.
    for (const auto& [flat, visible] : _visible)
        if (visible.get() == &cell)
            return _geometry.indexPath(flat);
    return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath path) const
{
    auto flat = _geometry.flatIndex(path);
    if (!flat)
        return nullptr;
    auto found = _visible.find(*flat);
    return found == _visible.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const
{
    std::vector<std::shared_ptr<TableViewCell>> cells;
    // The map is ordered by flat row number, so the cells come out from top to bottom.
    for (const auto& [flat, cell] : _visible)
        cells.push_back(cell);
    return cells;
}

void TableView::scrollToRowAtIndexPath(IndexPath path, TableViewScrollPosition position, bool animated)
{
    if (!_geometryValid)
        rebuildGeometry();
    Rect row = rectForRowAtIndexPath(path);
    // An unknown path gives an empty rect, but so can a row of height 0; flatIndex tells them
    // apart and only the unknown path stops here.
    if (row.height() <= 0 && !_geometry.flatIndex(path))
        return;
    double height = frame().height();
    double y = contentOffset().y;
    switch (position) {
    case TableViewScrollPosition::Top:
        y = row.y();
        break;
    case TableViewScrollPosition::Middle:
        y = row.midY() - height / 2;
        break;
    case TableViewScrollPosition::Bottom:
        y = row.maxY() - height;
        break;
    case TableViewScrollPosition::None:
        // Scrolls just far enough to show the row and not at all if it is in view. A row from 500
        // to 544 in a 400-point table at offset 0 moves the offset to 144.
        if (row.y() < y)
            y = row.y();
        else if (row.maxY() > y + height)
            y = row.maxY() - height;
        break;
    }
    // The wanted position may lie past either end of the content, as when the last row is asked to
    // the top, so it is held to the scrollable range.
    y = verticalRange().clamp(y);
    setContentOffset({ contentOffset().x, y }, animated ? Animated::Yes : Animated::No);
}

void TableView::scrollToSection(int section, bool animated)
{
    if (!_geometryValid)
        rebuildGeometry();
    int sections = _geometry.numberOfSections();
    if (sections == 0)
        return;
    // An index past the end goes to the last section rather than nowhere.
    section = std::clamp(section, 0, sections - 1);
    // The target is the header's top, so the header shows with its rows; a short last section
    // stops lower down, where the range ends.
    double y = verticalRange().clamp(_geometry.headerTop(section));
    setContentOffset({ contentOffset().x, y }, animated ? Animated::Yes : Animated::No);
}

void TableView::selectSectionIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(_indexTitles.size()))
        return;
    auto source = _dataSource.lock();
    // The source can map titles to sections freely, so there may be fewer titles than sections.
    // Without a source the index is used as the section.
    int section = source ? source->sectionForSectionIndexTitle(*this, _indexTitles[index], index) : index;
    scrollToSection(section, false);
}

void TableView::selectRowAtIndexPath(IndexPath path, bool animated, TableViewScrollPosition position)
{
    // The old row is cleared first, so selecting the same row again still ends with it selected.
    if (_selected)
        if (auto old = cellForRowAtIndexPath(*_selected))
            old->setSelected(false, animated);
    // Stored even when the row has no cell yet; configureCell marks the cell once the row comes
    // into view. The delegate is not told here, only in userSelected.
    _selected = path;
    if (auto cell = cellForRowAtIndexPath(path))
        cell->setSelected(true, animated);
    if (position != TableViewScrollPosition::None)
        scrollToRowAtIndexPath(path, position, animated);
}

void TableView::deselectRowAtIndexPath(IndexPath path, bool animated)
{
    if (auto cell = cellForRowAtIndexPath(path)) {
        cell->setSelected(false, animated);
        cell->setHighlighted(false, animated);
    }
    // The cell's look is cleared for the given path in any case, but the table's selection only if
    // it is that row.
    if (_selected && *_selected == path)
        _selected.reset();
}

void TableView::setEditing(bool editing, bool animated)
{
    if (editing == _editing)
        return;
    // Set before the cells are visited, because configureCell reads it. Rows that come into view
    // later get the same state from the layout.
    _editing = editing;
    auto apply = [this] {
        for (auto& [flat, cell] : _visible) {
            configureCell(*cell, _geometry.indexPath(flat));
            // The layout is forced inside the block so that the moves of the contents are animated
            // with it; a later pass would fall outside.
            cell->layoutIfNeeded();
        }
    };
    // Animated, the rows' contents slide aside for the delete controls, which fade in.
    if (animated && window())
        Animation::animate(rowAnimationDuration, apply);
    else
        apply();
}

bool TableView::allowsSelectionNow() const
{
    // Editing blocks selection whatever the setting says.
    return !_editing && _allowsSelection;
}

void TableView::userSelected(TableViewCell& cell)
{
    auto path = indexPathForCell(cell);
    // The cell may have left the table since the touch began, so there may be no row to select.
    if (!path) {
        cell.setHighlighted(false);
        return;
    }
    // The delegate calls below may release the table, so it is kept alive until the end.
    auto keepAlive = weak_from_this().lock();
    auto delegate = _tableDelegate.lock();
    // The delegate may answer with another path; that row is then selected in place of the touched
    // one, which only loses its highlight.
    std::optional<IndexPath> target = delegate ? delegate->willSelectRowAtIndexPath(*this, *path) : path;
    if (!target) {
        cell.setHighlighted(false);
        return;
    }
    // Touching the selected row again skips the deselection but still reports a selection below.
    if (_selected && *_selected != *target) {
        // Copied, because deselectRowAtIndexPath resets _selected and the path is still needed for
        // the delegate.
        IndexPath previous = *_selected;
        deselectRowAtIndexPath(previous, false);
        if (delegate)
            delegate->didDeselectRowAtIndexPath(*this, previous);
    }
    selectRowAtIndexPath(*target, false, TableViewScrollPosition::None);
    cell.setHighlighted(false);
    // Reported last, when the selection and highlight are settled, so the delegate can deselect or
    // reload from this call.
    if (delegate)
        delegate->didSelectRowAtIndexPath(*this, *target);
}

void TableView::commitDeletion(TableViewCell& cell)
{
    auto path = indexPathForCell(cell);
    auto source = _dataSource.lock();
    if (!path || !source)
        return;
    auto keepAlive = weak_from_this().lock();
    // The cell is changed before the commit, which may retire it to the pool.
    cell.setShowingDeleteConfirmation(false);
    // The table removes nothing itself: the source updates its data and then calls
    // deleteRowsAtIndexPaths or reloadData to bring the rows in line.
    source->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, *path);
}

} // namespace veltrane::kit
