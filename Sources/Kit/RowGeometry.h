#pragma once

#include "Kit/IndexPath.h"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace veltrane::kit {

// Where every part of a table lies vertically, as prefix sums: table header, then per section a
// header, its rows and a footer, then the table footer. Finding the rows in a span is a binary
// search, so a long table costs the same to scroll as a short one.
class RowGeometry {
public:
    void reset(double tableHeaderHeight);
    void addSection(double headerHeight, const std::vector<double>& rowHeights, double footerHeight);
    void finish(double tableFooterHeight);

    double contentHeight() const { return _contentHeight; }
    double tableHeaderHeight() const { return _tableHeaderHeight; }
    double tableFooterTop() const { return _tableFooterTop; }
    int numberOfSections() const { return static_cast<int>(_sections.size()); }
    int numberOfRows(int section) const;
    std::size_t totalRows() const { return _rowTop.size(); }

    double rowTop(std::size_t flat) const { return _rowTop[flat]; }
    double rowHeight(std::size_t flat) const { return _rowBottom[flat] - _rowTop[flat]; }
    double headerTop(int section) const { return _sections[section].headerTop; }
    double headerHeight(int section) const { return _sections[section].headerHeight; }
    double footerTop(int section) const { return _sections[section].footerTop; }
    double footerHeight(int section) const { return _sections[section].footerHeight; }
    // The span from the section's header top to its footer bottom.
    std::pair<double, double> sectionSpan(int section) const;

    std::optional<std::size_t> flatIndex(IndexPath path) const;
    IndexPath indexPath(std::size_t flat) const;
    // Rows overlapping [top, bottom): first and one-past-last flat index.
    std::pair<std::size_t, std::size_t> rowsIn(double top, double bottom) const;
    // Sections whose span overlaps [top, bottom).
    std::pair<int, int> sectionsIn(double top, double bottom) const;
    std::optional<IndexPath> rowAt(double y) const;

private:
    struct Section {
        double headerTop = 0;
        double headerHeight = 0;
        double footerTop = 0;
        double footerHeight = 0;
        std::size_t firstRow = 0;
        std::size_t rowCount = 0;
    };
    std::vector<Section> _sections;
    std::vector<double> _rowTop;
    std::vector<double> _rowBottom;
    double _tableHeaderHeight = 0;
    double _tableFooterTop = 0;
    double _contentHeight = 0;
    double _cursor = 0;
};

} // namespace veltrane::kit
