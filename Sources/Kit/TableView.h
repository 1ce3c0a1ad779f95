#pragma once

#include "Kit/IndexPath.h"
#include "Kit/ReusePool.h"
#include "Kit/RowGeometry.h"
#include "Kit/ScrollView.h"
#include "Kit/TableViewCell.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace veltrane::kit {

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int numberOfRowsInSection(TableView& table, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath path) = 0;
    virtual std::optional<std::string> titleForHeaderInSection(TableView&, int) { return std::nullopt; }
    virtual std::optional<std::string> titleForFooterInSection(TableView&, int) { return std::nullopt; }
    virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView&) { return {}; }
    virtual int sectionForSectionIndexTitle(TableView&, const std::string&, int index) { return index; }
    virtual bool canEditRowAtIndexPath(TableView&, IndexPath) { return true; }
    virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle, IndexPath) { }
};

// Every call is optional; an empty answer means "use the table's own value".
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<double> heightForRowAtIndexPath(TableView&, IndexPath) { return std::nullopt; }
    virtual std::optional<double> heightForHeaderInSection(TableView&, int) { return std::nullopt; }
    virtual std::optional<double> heightForFooterInSection(TableView&, int) { return std::nullopt; }
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, int) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView&, int) { return nullptr; }
    virtual void willDisplayCell(TableView&, TableViewCell&, IndexPath) { }
    // Return nothing to refuse the selection.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, IndexPath path) { return path; }
    virtual void didSelectRowAtIndexPath(TableView&, IndexPath) { }
    virtual void didDeselectRowAtIndexPath(TableView&, IndexPath) { }
    virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView&, IndexPath)
    {
        return TableViewCellEditingStyle::Delete;
    }
};

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewSeparatorStyle { None, SingleLine, SingleLineEtched };

// A vertical list of sections of rows. Only the rows in view exist as cells: a scroll asks the data
// source for the rows that come into view and puts the cells that leave it into the reuse pool.
class TableView : public ScrollView {
public:
    static constexpr double defaultRowHeight = 44;
    static constexpr double sectionIndexWidth = 30;
    static constexpr double rowAnimationDuration = 0.3;

    explicit TableView(Rect frame, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;
    const char* className() const override { return "TableView"; }

    TableViewStyle style() const { return _style; }
    std::weak_ptr<TableViewDataSource> dataSource() const { return _dataSource; }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    // Also the scroll delegate.
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    double rowHeight() const { return _rowHeight; }
    void setRowHeight(double height);
    // How far a grouped table's rows stand in from each side (10 points unless set).
    double groupedRowInset() const { return _groupedRowInset; }
    void setGroupedRowInset(double inset);
    double sectionHeaderHeight() const { return _sectionHeaderHeight; }
    TableViewSeparatorStyle separatorStyle() const { return _separatorStyle; }
    void setSeparatorStyle(TableViewSeparatorStyle style) { setDrawnValue(_separatorStyle, style); }
    Color separatorColor() const { return _separatorColor; }
    void setSeparatorColor(Color color) { setDrawnValue(_separatorColor, color); }
    bool allowsSelection() const { return _allowsSelection; }
    void setAllowsSelection(bool allows) { _allowsSelection = allows; }
    int sectionIndexMinimumDisplayRowCount() const { return _sectionIndexMinimumRows; }
    void setSectionIndexMinimumDisplayRowCount(int rows);

    std::shared_ptr<View> tableHeaderView() const { return _tableHeaderView; }
    void setTableHeaderView(std::shared_ptr<View> view);
    std::shared_ptr<View> tableFooterView() const { return _tableFooterView; }
    void setTableFooterView(std::shared_ptr<View> view);
    std::shared_ptr<View> backgroundView() const { return _backgroundView; }
    void setBackgroundView(std::shared_ptr<View> view);

    // Asks the data source again for everything; visible cells go back to the pool first.
    void reloadData();
    // Row changes: the data source already reflects them. Only the rows that come into view are
    // asked for; the other visible rows keep their cells. Animated, the deleted rows fade away while
    // the rows below move into place, and inserted rows fade in. A change in the number of sections
    // lays everything out again.
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, bool animated);
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, bool animated);
    // Animated, the reloaded rows' new content fades in over the old.
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, bool animated);
    // Lays out again after header or footer size changes without asking for the rows.
    void updateGeometry();

    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

    int numberOfSections() const { return _geometry.numberOfSections(); }
    int numberOfRowsInSection(int section) const { return _geometry.numberOfRows(section); }
    Rect rectForRowAtIndexPath(IndexPath path) const;
    Rect rectForHeaderInSection(int section) const;
    // A grouped section's rounded box: its cells' frames from the first row to the last (inset from
    // the table's sides); empty for a plain table or a section without rows.
    Rect rectForGroupInSection(int section) const;
    std::optional<IndexPath> indexPathForRowAtPoint(Point point) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    // Visible rows only; nothing for a row out of view.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath path) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    // The header view shown for a section (made from the title when the delegate gives no view).
    std::shared_ptr<View> headerViewForSection(int section) const;

    void scrollToRowAtIndexPath(IndexPath path, TableViewScrollPosition position, bool animated);
    void scrollToSection(int section, bool animated);

    std::optional<IndexPath> indexPathForSelectedRow() const { return _selected; }
    void selectRowAtIndexPath(IndexPath path, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(IndexPath path, bool animated);

    bool isEditing() const { return _editing; }
    // Animated, the rows' contents slide aside for the delete controls while these fade in.
    void setEditing(bool editing, bool animated = false);

    // The section index (titles from the data source) and its strip at the right edge.
    const std::vector<std::string>& sectionIndexTitles() const { return _indexTitles; }
    bool isShowingSectionIndex() const;
    std::shared_ptr<View> sectionIndexView() const { return _indexView; }
    // What a touch on index entry `index` does: ask the data source and scroll there.
    void selectSectionIndex(int index);

    // Counters for tests and benchmarks.
    std::size_t cellRequestCount() const { return _cellRequests; }
    std::size_t reusePoolSize() const { return _pool.size(); }

    // Cells report touches here.
    bool allowsSelectionNow() const;
    void userSelected(TableViewCell& cell);
    void commitDeletion(TableViewCell& cell);

    void layoutSubviews() override;

protected:
    void boundsOriginDidChange(Point oldOrigin) override;
    void boundsSizeDidChange(Size oldSize) override;

private:
    void rebuildGeometry();
    void layoutVisibleRows();
    void layoutSectionViews(double top, double bottom);
    void layoutTableHeaderAndFooter();
    void recycleAllCells();
    void changeRows(std::vector<IndexPath> deleted, std::vector<IndexPath> inserted, bool animated);
    // Where a visible row goes after a change; nothing for a deleted one.
    static std::optional<IndexPath> pathAfterChange(
        IndexPath path, const std::vector<IndexPath>& deleted, const std::vector<IndexPath>& inserted);
    // A cell whose row is gone: back to the pool, after fading out when animated.
    void retireCell(const std::shared_ptr<TableViewCell>& cell, bool animated);
    void configureCell(TableViewCell& cell, IndexPath path);
    double headerHeightFor(int section, const std::optional<std::string>& title) const;
    double footerHeightFor(int section, const std::optional<std::string>& title) const;
    std::shared_ptr<View> makeTitleView(const std::string& title, bool header) const;

    TableViewStyle _style;
    std::weak_ptr<TableViewDataSource> _dataSource;
    std::weak_ptr<TableViewDelegate> _tableDelegate;
    double _rowHeight = defaultRowHeight;
    double _sectionHeaderHeight;
    double _groupedRowInset = 10;
    double _sectionFooterHeight;
    TableViewSeparatorStyle _separatorStyle = TableViewSeparatorStyle::SingleLine;
    Color _separatorColor = Color::white(0.88, 1);
    bool _allowsSelection = true;
    int _sectionIndexMinimumRows = 0;
    std::shared_ptr<View> _tableHeaderView;
    std::shared_ptr<View> _tableFooterView;
    std::shared_ptr<View> _backgroundView;
    RowGeometry _geometry;
    bool _geometryValid = false;
    std::map<std::size_t, std::shared_ptr<TableViewCell>> _visible;
    std::map<int, std::shared_ptr<View>> _headerViews;
    std::map<int, std::shared_ptr<View>> _footerViews;
    std::vector<std::optional<std::string>> _headerTitles;
    std::vector<std::optional<std::string>> _footerTitles;
    std::vector<std::string> _indexTitles;
    std::shared_ptr<View> _indexView;
    ReusePool _pool;
    std::optional<IndexPath> _selected;
    bool _editing = false;
    bool _inLayout = false;
    std::size_t _cellRequests = 0;
};

} // namespace veltrane::kit
