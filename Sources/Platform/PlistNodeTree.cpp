#include "Platform/PlistNodeTree.h"

namespace veltrane {

PlistNodeTree::PlistNodeTree(PlistValue value)
    : _value(std::move(value))
{
}

std::string PlistNodeTree::toXml() const
{
    return _value.toXml();
}

std::string PlistNodeTree::entryToXml(std::string_view key) const
{
    // A whole value too deep to write gives no entry either.
    if (const auto* entry = _value.get(key); entry && !toXml().empty())
        return entry->toXml();
    return {};
}

} // namespace veltrane
