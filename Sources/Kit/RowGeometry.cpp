/*
 * Turns the heights of a table's parts into running positions and answers lookups on them by
 * binary search. The calls must come as reset, then addSection from top to bottom, then finish,
 * since _cursor carries the bottom edge from one to the next and the content height is set last.
 * Rows of all sections share flat arrays, and each section's firstRow and rowCount translate
 * between index paths and flat indices.
 */
#include "Kit/RowGeometry.h"

#include <algorithm>

namespace veltrane::kit {

void RowGeometry::reset(double tableHeaderHeight)
{
    _sections.clear();
    _rowTop.clear();
    _rowBottom.clear();
    _tableHeaderHeight = tableHeaderHeight;
    _cursor = tableHeaderHeight;
    _contentHeight = 0;
    _tableFooterTop = 0;
}

void RowGeometry::addSection(double headerHeight, const std::vector<double>& rowHeights, double footerHeight)
{
    Section s;
    s.headerTop = _cursor;
    s.headerHeight = headerHeight;
    _cursor += headerHeight;
    s.firstRow = _rowTop.size();
    s.rowCount = rowHeights.size();
    for (double h : rowHeights) {
        _rowTop.push_back(_cursor);
        // A negative height counts as 0, so tops and bottoms do not descend within a section,
        // which the binary searches rely on. After a 20 point header, two rows of 44 get tops 20
        // and 64 and bottoms 64 and 108.
        _cursor += std::max(0.0, h);
        _rowBottom.push_back(_cursor);
    }
    s.footerTop = _cursor;
    s.footerHeight = footerHeight;
    _cursor += footerHeight;
    _sections.push_back(s);
}

void RowGeometry::finish(double tableFooterHeight)
{
    _tableFooterTop = _cursor;
    _contentHeight = _cursor + tableFooterHeight;
}

int RowGeometry::numberOfRows(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    return static_cast<int>(_sections[section].rowCount);
}

std::pair<double, double> RowGeometry::sectionSpan(int section) const
{
    // The caller must pass an existing section; the index is not checked here.
    const Section& s = _sections[section];
    return { s.headerTop, s.footerTop + s.footerHeight };
}

std::optional<std::size_t> RowGeometry::flatIndex(IndexPath path) const
{
    if (path.section < 0 || path.section >= numberOfSections())
        return std::nullopt;
    const Section& s = _sections[path.section];
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= s.rowCount)
        return std::nullopt;
    return s.firstRow + path.row;
}

IndexPath RowGeometry::indexPath(std::size_t flat) const
{
    // The last section starting at or before this row (empty sections share a start: take the last).
    auto after = std::upper_bound(_sections.begin(), _sections.end(), flat,
        [](std::size_t value, const Section& s) { return value < s.firstRow; });
    // Sections of 3, 0 and 2 rows start at 0, 3 and 3, so flat row 3 gives section 2 and flat row
    // 2 gives section 0.
    int section = static_cast<int>(after - _sections.begin()) - 1;
    // For a row that exists, the section found already has rows; this steps back over empty
    // sections at the end when flat is past the last row.
    while (section > 0 && _sections[section].rowCount == 0)
        --section;
    return { section, static_cast<int>(flat - _sections[section].firstRow) };
}

std::pair<std::size_t, std::size_t> RowGeometry::rowsIn(double top, double bottom) const
{
    // First row ending below `top`, first row starting at or after `bottom`.
    auto first = std::upper_bound(_rowBottom.begin(), _rowBottom.end(), top);
    // With tops 20 and 64 and bottoms 64 and 108, the span from 64 to 100 gives { 1, 2 }: row 0
    // ends exactly at 64 and is left out.
    auto last = std::lower_bound(_rowTop.begin(), _rowTop.end(), bottom);
    std::size_t begin = first - _rowBottom.begin();
    std::size_t end = last - _rowTop.begin();
    // Rows of zero height at the edges are not shown.
    return { begin, std::max(begin, end) };
}

std::pair<int, int> RowGeometry::sectionsIn(double top, double bottom) const
{
    auto first = std::upper_bound(_sections.begin(), _sections.end(), top,
        [](double value, const Section& s) { return value < s.footerTop + s.footerHeight; });
    auto last = std::lower_bound(
        _sections.begin(), _sections.end(), bottom, [](const Section& s, double value) { return s.headerTop < value; });
    int begin = static_cast<int>(first - _sections.begin());
    int end = static_cast<int>(last - _sections.begin());
    return { begin, std::max(begin, end) };
}

std::optional<IndexPath> RowGeometry::rowAt(double y) const
{
    // The sliver gives the half-open span a length, so a row starting exactly at y is found.
    auto [begin, end] = rowsIn(y, y + 1e-6);
    // A row that starts inside the sliver but after y does not contain y.
    if (begin >= end || begin >= _rowTop.size() || _rowTop[begin] > y)
        return std::nullopt;
    return indexPath(begin);
}

} // namespace veltrane::kit
