#pragma once

#include "Kit/View.h"

#include <string>
#include <vector>

namespace veltrane::kit {

class TableView;

// The strip of section index titles along a table's right edge; a touch or drag on it jumps to the
// section of the title under the finger.
class TableSectionIndexView : public View {
public:
    explicit TableSectionIndexView(TableView& table);
    const char* className() const override { return "TableSectionIndexView"; }

    void setTitles(std::vector<std::string> titles);
    const std::vector<std::string>& titles() const { return _titles; }
    // The title index under a y coordinate of this view.
    int indexAt(double y) const;
    // Whether a finger is on the strip (it then shows its track).
    bool isTracking() const { return _tracking; }

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;

private:
    void jump(const Touch& touch);
    TableView& _table;
    std::vector<std::string> _titles;
    void setTracking(bool tracking);

    int _lastIndex = -1;
    bool _tracking = false;
};

} // namespace veltrane::kit
