#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace veltrane::kit {

class TableViewCell;

// Cells that scrolled out, kept by reuse identifier until a row asks for one again.
class ReusePool {
public:
    void enqueue(std::shared_ptr<TableViewCell> cell);
    // A cell for `identifier` made ready by prepareForReuse, or nothing.
    std::shared_ptr<TableViewCell> dequeue(const std::string& identifier);
    std::size_t size() const;
    void clear() { _cells.clear(); }

private:
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> _cells;
};

} // namespace veltrane::kit
