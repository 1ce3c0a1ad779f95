/*
 * Stores cells in one stack per reuse identifier and hands the latest one back after resetting it;
 * cells without an identifier are dropped.
 */
#include "Kit/ReusePool.h"

#include "Kit/TableViewCell.h"

namespace veltrane::kit {

void ReusePool::enqueue(std::shared_ptr<TableViewCell> cell)
{
    if (!cell || cell->reuseIdentifier().empty())
        return;
    _cells[cell->reuseIdentifier()].push_back(std::move(cell));
}

std::shared_ptr<TableViewCell> ReusePool::dequeue(const std::string& identifier)
{
    auto found = _cells.find(identifier);
    if (found == _cells.end() || found->second.empty())
        return nullptr;
    // Taking from the back shifts no other cell. The emptied vector stays in the map, hence the
    // empty check above.
    auto cell = std::move(found->second.back());
    found->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

std::size_t ReusePool::size() const
{
    std::size_t total = 0;
    for (const auto& [identifier, cells] : _cells)
        total += cells.size();
    return total;
}

} // namespace veltrane::kit
