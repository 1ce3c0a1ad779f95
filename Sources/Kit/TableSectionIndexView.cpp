/*
 * Turns the height of a touch on the strip into a title index and passes it to the table, once for
 * each title the finger enters. The last index sent is remembered during a touch and goes back to
 * -1 when the touch begins or ends.
 */
#include "Kit/TableSectionIndexView.h"

#include "Kit/TableView.h"

#include <algorithm>
#include <cmath>

namespace veltrane::kit {

TableSectionIndexView::TableSectionIndexView(TableView& table)
    : _table(table)
{
}

void TableSectionIndexView::setTitles(std::vector<std::string> titles)
{
    setDrawnValue(_titles, std::move(titles));
}

int TableSectionIndexView::indexAt(double y) const
{
    if (_titles.empty() || frame().height() <= 0)
        return -1;
    // Ten titles in a 400-point strip give a step of 40, so y 95 floors to 2; the clamp keeps a
    // finger past either end on the nearest title.
    double step = frame().height() / _titles.size();
    int index = static_cast<int>(std::floor(y / step));
    return std::clamp(index, 0, static_cast<int>(_titles.size()) - 1);
}

void TableSectionIndexView::jump(const Touch& touch)
{
    int index = indexAt(touch.locationInView(this).y);
    if (index < 0 || index == _lastIndex)
        return;
    _lastIndex = index;
    _table.selectSectionIndex(index);
}

void TableSectionIndexView::setTracking(bool tracking)
{
    setDrawnValue(_tracking, tracking);
}

void TableSectionIndexView::touchesBegan(const Touch& touch)
{
    _lastIndex = -1;
    setTracking(true);
    jump(touch);
}

void TableSectionIndexView::touchesMoved(const Touch& touch)
{
    jump(touch);
}

void TableSectionIndexView::touchesEnded(const Touch&)
{
    _lastIndex = -1;
    setTracking(false);
}

void TableSectionIndexView::touchesCancelled(const Touch&)
{
    _lastIndex = -1;
    setTracking(false);
}

} // namespace veltrane::kit
