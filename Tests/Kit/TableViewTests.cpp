/*
 * Checks how TableView requests, places, reuses, selects, edits and animates its rows, with a
 * scripted source in place of real data. Source is both data source and delegate: the table asks
 * it for counts, heights, titles and cells, and it logs the cells requested, the selections and
 * the deletions for a test to compare. showTable loads a 320 by 440 table with 50-point rows into
 * the window. Tests that add or remove rows change the source's count first and tell the table
 * afterwards. Animations are sampled by moving the simulated clock through sim().
 */
#include "KitTestSupport.h"

#include "Kit/TableView.h"

#include <set>
#include <string>
#include <vector>

using namespace veltrane;
using namespace veltrane::kit;

namespace {

// Counts how often cells are recycled. The counter is a reference to one the Source owns, so a
// single total covers the cells that source makes, whichever of them the table picks.
class CountingCell : public TableViewCell {
public:
    CountingCell(const std::string& id, int& reuses)
        : TableViewCell(TableViewCellStyle::Subtitle, id)
        , _reuses(reuses)
    {
    }
    void prepareForReuse() override
    {
        TableViewCell::prepareForReuse();
        ++_reuses;
    }

private:
    int& _reuses;
};

// A directory-sized source: sections of rows, cells reused by identifier.
class Source : public TableViewDataSource, public TableViewDelegate {
public:
    explicit Source(std::vector<int> rows)
        : rowsPerSection(std::move(rows))
    {
    }
    int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(rowsPerSection.size()); }
    int numberOfRowsInSection(TableView&, int section) override { return rowsPerSection[section]; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath path) override
    {
        // Logged before a cell is looked for, so the entries are the table's requests in order,
        // whether the cell turns out new or reused.
        asked.push_back(path);
        // The pool is tried first and a cell is made only when it gives null, so created counts
        // the times the pool had nothing to offer.
        auto cell = table.dequeueReusableCellWithIdentifier("Cell");
        if (!cell) {
            cell = std::make_shared<CountingCell>("Cell", reuses);
            ++created;
        }
        cell->textLabel()->setText(std::to_string(path.section) + ":" + std::to_string(path.row));
        return cell;
    }
    std::optional<std::string> titleForHeaderInSection(TableView&, int section) override
    {
        // An empty titles list means no headers. Otherwise it needs one entry per section, since
        // the section number indexes it directly.
        return titles.empty() ? std::nullopt : std::optional<std::string>(titles[section]);
    }
    std::vector<std::string> sectionIndexTitlesForTableView(TableView&) override { return titles; }
    // With indexShift at 0, title n leads to section n. A large shift gives an answer past the
    // last section on purpose.
    int sectionForSectionIndexTitle(TableView&, const std::string&, int index) override { return index + indexShift; }
    // Only the row in tallRow has a height of its own. For other rows nullopt leaves the table on
    // its rowHeight, 50 in these tests.
    std::optional<double> heightForRowAtIndexPath(TableView&, IndexPath path) override
    {
        if (tallRow && path == *tallRow)
            return 200;
        return std::nullopt;
    }
    // Deselects from inside the selection callback, so afterwards the selected log is the evidence
    // that a tap arrived.
    void didSelectRowAtIndexPath(TableView& table, IndexPath path) override
    {
        selected.push_back(path);
        table.deselectRowAtIndexPath(path, true);
    }
    bool canEditRowAtIndexPath(TableView&, IndexPath path) override { return path.row != 0; }
    void commitEditingStyle(TableView& table, TableViewCellEditingStyle, IndexPath path) override
    {
        deleted.push_back(path);
        // The count drops before the table is told, so that when the table asks again the source
        // already answers with the new number, 4 instead of 5.
        --rowsPerSection[path.section];
        table.deleteRowsAtIndexPaths({ path }, true);
    }

    std::vector<int> rowsPerSection;
    std::vector<std::string> titles;
    std::vector<IndexPath> asked, selected, deleted;
    std::optional<IndexPath> tallRow;
    int created = 0;
    int reuses = 0;
    int indexShift = 0;
};

class TableViewTest : public testsupport::KitTest {
protected:
    // Titles and tallRow must be set on the source before this call, because the load here reads
    // them. The table does not keep the source alive, so the caller holds its own shared_ptr for
    // as long as it wants rows.
    std::shared_ptr<TableView> showTable(std::shared_ptr<Source> source, TableViewStyle style = TableViewStyle::Plain)
    {
        auto table = make<TableView>(Rect { 0, 0, 320, 440 }, style);
        table->setRowHeight(50);
        table->setDataSource(source);
        table->setDelegate(source);
        _window->addSubview(table);
        table->reloadData();
        return table;
    }
};

TEST_F(TableViewTest, OnlyTheVisibleRowsOfALongListAreMaterialised)
{
    auto source = std::make_shared<Source>(std::vector<int> { 6000 });
    auto table = showTable(source);
    EXPECT_EQ(table->contentSize().height, 6000 * 50);
    // 440 points of 50-point rows: rows 0 … 8.
    EXPECT_EQ(source->asked.size(), 9u);
    EXPECT_EQ(table->visibleCells().size(), 9u);
    // Scrolling one screen per frame all the way down creates only a handful of cells.
    for (double y = 0; y < 6000 * 50 - 440; y += 440)
        table->setContentOffset({ 0, y });
    // The last step stops at offset 299200, by which time rows 0 to 5992 have been in view. That
    // is 5993 requests met by at most 20 cells, hence far more than 5000 reuses.
    EXPECT_LE(source->created, 20);
    EXPECT_GT(source->reuses, 5000);
    // Every row was asked for once on the way (no row twice while it stays in view).
    std::set<IndexPath> distinct(source->asked.begin(), source->asked.end());
    // The set drops duplicates, so equal sizes mean no path was logged twice. Row 8 (400 to 450)
    // is partly in view both before and after the first step of 440, and must not be asked for
    // again.
    EXPECT_EQ(distinct.size(), source->asked.size());
}

TEST_F(TableViewTest, ASmallScrollAsksOnlyForTheRowThatComesIntoView)
{
    auto source = std::make_shared<Source>(std::vector<int> { 100 });
    auto table = showTable(source);
    source->asked.clear();
    table->setContentOffset({ 0, 20 }); // rows 0 … 9 now overlap the view
    EXPECT_EQ(source->asked, (std::vector<IndexPath> { { 0, 9 } }));
    source->asked.clear();
    table->setContentOffset({ 0, 70 }); // row 0 leaves, row 10 arrives
    EXPECT_EQ(source->asked, (std::vector<IndexPath> { { 0, 10 } }));
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 0 }), nullptr);
    // Row 10 took the cell row 0 gave back.
    EXPECT_EQ(source->created, 10);
    // Ten cells exist: nine from the first load and one for row 9. One reuse and an empty pool
    // show that row 0's cell was given back before row 10 was asked for; in the other order an
    // eleventh would have been made.
    EXPECT_EQ(source->reuses, 1);
    EXPECT_EQ(table->reusePoolSize(), 0u);
}

TEST_F(TableViewTest, SectionsHeadersAndPerRowHeightsLayOutByPrefixSums)
{
    auto source = std::make_shared<Source>(std::vector<int> { 2, 3 });
    source->titles = { "A", "B" };
    source->tallRow = IndexPath { 0, 1 };
    auto table = showTable(source);
    // Plain headers with titles are 22 high.
    EXPECT_EQ(table->rectForRowAtIndexPath({ 0, 0 }), (Rect { 0, 22, 320, 50 }));
    EXPECT_EQ(table->rectForRowAtIndexPath({ 0, 1 }), (Rect { 0, 72, 320, 200 }));
    // Section 0 takes 22 + 50 + 200 = 272 points, so the second header starts there and its first
    // row 22 below, at 294.
    EXPECT_EQ(table->rectForHeaderInSection(1).y(), 272);
    EXPECT_EQ(table->rectForRowAtIndexPath({ 1, 0 }).y(), 294);
    EXPECT_EQ(table->contentSize().height, 294 + 150);
    EXPECT_EQ(table->indexPathForRowAtPoint({ 10, 300 }), (IndexPath { 1, 0 }));
    EXPECT_EQ(table->indexPathForRowAtPoint({ 10, 10 }), std::nullopt); // on the header
}

TEST_F(TableViewTest, TheSectionIndexScrollsToTheChosenSectionAndClampsPastTheEnd)
{
    // Ten sections of 22 + 5 × 50 = 272 points make 2720, so a 440-point view can scroll to 2280
    // at most. Sections 3 and 5 start at 816 and 1360, both low enough to reach the top.
    std::vector<int> rows(10, 5);
    auto source = std::make_shared<Source>(rows);
    for (char c = 'A'; c < 'A' + 10; ++c)
        source->titles.push_back(std::string(1, c));
    auto table = showTable(source);
    ASSERT_TRUE(table->isShowingSectionIndex());
    table->selectSectionIndex(3);
    EXPECT_EQ(table->contentOffset().y, table->rectForHeaderInSection(3).y());
    // A source that answers a section past the end: the table goes to the last one it has.
    source->indexShift = 100;
    table->selectSectionIndex(0);
    // The last header is at 9 × 272 = 2448, beyond the furthest offset, so the table rests at the
    // end of its range and not at that header.
    EXPECT_EQ(table->contentOffset().y, table->verticalRange().max);
    // Touching the strip jumps too.
    source->indexShift = 0;
    table->setContentOffset({ 0, 0 });
    auto strip = table->sectionIndexView();
    // With the strip divided evenly among ten titles, 0.55 of its height is the middle of the one
    // with index 5; 0.5 would be on a border.
    sim().tap(strip->convertPointToWindow({ 15, strip->frame().height() * 0.55 }));
    EXPECT_EQ(table->contentOffset().y, table->rectForHeaderInSection(5).y());
}

TEST_F(TableViewTest, TappingARowSelectsItAndTheDelegateDeselects)
{
    auto source = std::make_shared<Source>(std::vector<int> { 20 });
    auto table = showTable(source);
    sim().tap({ 100, 125 }); // row 2
    EXPECT_EQ(source->selected, (std::vector<IndexPath> { { 0, 2 } }));
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    EXPECT_FALSE(table->cellForRowAtIndexPath({ 0, 2 })->isHighlighted());
    // A drag over rows selects nothing.
    sim().drag({ 100, 300 }, { 100, 100 }, 0.2);
    EXPECT_EQ(source->selected.size(), 1u);
}

TEST_F(TableViewTest, EditModeShowsDeleteControlsWhereAllowedAndCommitsTheDeletion)
{
    auto source = std::make_shared<Source>(std::vector<int> { 5 });
    auto table = showTable(source);
    table->setEditing(true);
    auto first = table->cellForRowAtIndexPath({ 0, 0 });
    auto second = table->cellForRowAtIndexPath({ 0, 1 });
    EXPECT_EQ(first->editingControl(), nullptr); // row 0 cannot be edited
    ASSERT_TRUE(second->editingControl());
    // Runs the waiting layout, so the control has its place before a tap is aimed at it.
    sim().advance(0);
    sim().tap(*second->editingControl());
    // Deleting takes two taps: the control only reveals the button, and the button then commits
    // through Source::commitEditingStyle.
    ASSERT_TRUE(second->isShowingDeleteConfirmation());
    sim().tap(*second->deleteConfirmationButton());
    EXPECT_EQ(source->deleted, (std::vector<IndexPath> { { 0, 1 } }));
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);
    table->setEditing(false);
    for (auto& cell : table->visibleCells())
        EXPECT_FALSE(cell->isEditing());
}

TEST_F(TableViewTest, AGoneDataSourceLeavesAnEmptyTable)
{
    auto source = std::make_shared<Source>(std::vector<int> { 10 });
    auto table = showTable(source);
    // Drops the last strong reference, so the reload below finds no source to ask.
    source.reset();
    table->reloadData();
    EXPECT_TRUE(table->visibleCells().empty());
    EXPECT_EQ(table->contentSize().height, 0);
}

TEST_F(TableViewTest, HeaderAndFooterViewsFrameTheRows)
{
    auto source = std::make_shared<Source>(std::vector<int> { 3 });
    auto table = showTable(source);
    table->setTableHeaderView(make<View>(Rect { 0, 0, 320, 180 }));
    table->setTableFooterView(make<View>(Rect { 0, 0, 320, 44 }));
    EXPECT_EQ(table->rectForRowAtIndexPath({ 0, 0 }).y(), 180);
    // The footer was made with y 0; the table moves it below the header and three rows of 50.
    EXPECT_EQ(table->tableFooterView()->frame().y(), 180 + 150);
    EXPECT_EQ(table->contentSize().height, 180 + 150 + 44);
}

TEST_F(TableViewTest, AnAnimatedDeletionKeepsTheOtherCellsAndAsksOnlyForTheRowComingIntoView)
{
    auto source = std::make_shared<Source>(std::vector<int> { 20 });
    auto table = showTable(source);
    // Held by pointer, because index paths shift with the deletion and only identity shows that a
    // cell was moved and not refilled.
    auto third = table->cellForRowAtIndexPath({ 0, 2 });
    auto fourth = table->cellForRowAtIndexPath({ 0, 3 });
    source->asked.clear();
    --source->rowsPerSection[0];
    table->deleteRowsAtIndexPaths({ { 0, 2 } }, true);
    // Rows 0 … 8 stay in view: the old rows 3 … 8 move up one and only row 8 (the old 9) is asked for.
    EXPECT_EQ(source->asked, (std::vector<IndexPath> { { 0, 8 } }));
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 2 }), fourth);
    // frame() has the final place at once, while presentationFrame() still travels from 150 to
    // 100.
    EXPECT_EQ(fourth->frame().y(), 100);
    auto arriving = table->cellForRowAtIndexPath({ 0, 8 });
    ASSERT_TRUE(arriving);
    EXPECT_EQ(arriving->presentationFrame(), arriving->frame()); // fades in where it belongs
    sim().advance(TableView::rowAnimationDuration / 2);
    EXPECT_GT(fourth->presentationFrame().y(), 100);
    EXPECT_LT(fourth->presentationFrame().y(), 150);
    EXPECT_EQ(third->superview(), table.get()); // fading where it was
    EXPECT_LT(third->presentationAlpha(), 1);
    EXPECT_GT(third->presentationAlpha(), 0);
    sim().advance(TableView::rowAnimationDuration);
    EXPECT_EQ(third->superview(), nullptr);
    // The deleted row's cell joins the pool only when its fade is over, so it could not serve the
    // row that arrived meanwhile.
    EXPECT_EQ(table->reusePoolSize(), 1u);
    EXPECT_EQ(third->alpha(), 1); // ready for reuse

    // Without animation the rows close up at once; an insertion moves the rows below down.
    --source->rowsPerSection[0];
    auto first = table->cellForRowAtIndexPath({ 0, 0 });
    table->deleteRowsAtIndexPaths({ { 0, 1 } }, false);
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 1 }), fourth);
    EXPECT_EQ(fourth->presentationFrame().y(), 50);
    ++source->rowsPerSection[0];
    table->insertRowsAtIndexPaths({ { 0, 0 } }, false);
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 1 }), first);
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 2 }), fourth);
    EXPECT_EQ(first->frame().y(), 50);
}

TEST_F(TableViewTest, AnAnimatedEditModeSlidesTheRowsContentAside)
{
    auto source = std::make_shared<Source>(std::vector<int> { 5 });
    auto table = showTable(source);
    auto cell = table->cellForRowAtIndexPath({ 0, 1 });
    table->setEditing(true, true);
    ASSERT_TRUE(cell->editingControl());
    // The final indent is known as soon as editing is set, which gives the mid-animation checks a
    // bound to compare with.
    double indented = cell->contentView()->frame().x();
    EXPECT_GT(indented, 0);
    sim().advance(TableView::rowAnimationDuration / 2);
    EXPECT_GT(cell->contentView()->presentationFrame().x(), 0);
    EXPECT_LT(cell->contentView()->presentationFrame().x(), indented);
    EXPECT_LT(cell->editingControl()->presentationAlpha(), 1);
    sim().advance(TableView::rowAnimationDuration);
    EXPECT_EQ(cell->contentView()->presentationFrame().x(), indented);
    EXPECT_EQ(cell->editingControl()->presentationAlpha(), 1);
}

TEST_F(TableViewTest, AnAnimatedDeselectFadesTheSelectionAndAnAnimatedReloadFadesTheRows)
{
    auto source = std::make_shared<Source>(std::vector<int> { 20 });
    auto table = showTable(source);
    sim().tap({ 100, 125 }); // row 2; the source deselects it, animated
    auto cell = table->cellForRowAtIndexPath({ 0, 2 });
    auto shade = cell->selectedBackgroundView();
    ASSERT_TRUE(shade);
    // The selected state ends at once; only the shade view stays in the cell until its fade is
    // done.
    EXPECT_FALSE(cell->isSelected());
    EXPECT_FALSE(cell->textLabel()->isHighlighted()); // the text at once
    EXPECT_EQ(shade->superview(), cell.get());
    sim().advance(TableViewCell::deselectDuration / 2);
    EXPECT_GT(shade->presentationAlpha(), 0);
    EXPECT_LT(shade->presentationAlpha(), 1);
    sim().advance(TableViewCell::deselectDuration);
    EXPECT_EQ(shade->superview(), nullptr);
    // Without animation it goes at once.
    table->selectRowAtIndexPath({ 0, 3 }, false, TableViewScrollPosition::None);
    table->deselectRowAtIndexPath({ 0, 3 }, false);
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 3 })->selectedBackgroundView()->superview(), nullptr);

    // A reload fades the table's picture; the rows themselves are placed at once.
    table->reloadRowsAtIndexPaths({ { 0, 1 } }, true);
    ASSERT_TRUE(table->transitionAt(RunLoop::main().now()));
    EXPECT_EQ(table->transitionAt(RunLoop::main().now())->kind, Transition::Fade);
    auto reloaded = table->cellForRowAtIndexPath({ 0, 1 });
    EXPECT_EQ(reloaded->presentationFrame(), reloaded->frame());
}

} // namespace

// Written after the unnamed namespace closes, yet TableViewTest is still visible because it is the
// same translation unit.
TEST_F(TableViewTest, AGroupedTablesRowsAndBoxesStandInByItsInset)
{
    auto source = std::make_shared<Source>(std::vector<int> { 2, 1 });
    auto table = showTable(source, TableViewStyle::Grouped);
    for (double inset : { 10.0, 43.0 }) {
        table->setGroupedRowInset(inset);
        // Applies the new inset now instead of on a later turn. The second pass, with width 320 -
        // 86 = 234, shows that a table already laid out follows a change.
        table->layoutIfNeeded();
        auto cell = table->cellForRowAtIndexPath({ 1, 0 });
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->frame().x(), inset);
        EXPECT_EQ(cell->frame().width(), 320 - 2 * inset);
        EXPECT_EQ(table->rectForGroupInSection(0).x(), inset);
        EXPECT_EQ(table->rectForGroupInSection(0).width(), 320 - 2 * inset);
    }
}
