#include "Platform/PlistNodeTree.h"

#include <plist/plist.h>

namespace veltrane {

namespace {

    std::string xmlOf(plist_t node)
    {
        if (!node)
            return {};
        char* xml = nullptr; // libplist writes nothing unless the output starts null
        std::uint32_t length = 0;
        plist_to_xml(node, &xml, &length);
        std::string text(xml ? xml : "", length);
        plist_to_xml_free(xml);
        return text;
    }

} // namespace

PlistNodeTree::PlistNodeTree(const PlistValue& value)
    : _root(value.newNodeTree(PlistValue::Format::Xml))
{
}

PlistNodeTree::~PlistNodeTree()
{
    if (_root)
        plist_free(_root);
}

std::string PlistNodeTree::toXml() const
{
    return xmlOf(_root);
}

std::string PlistNodeTree::entryToXml(std::string_view key) const
{
    if (!_root || plist_get_node_type(_root) != PLIST_DICT)
        return {};
    // A subtree is written as a document of its own, indented from its own level.
    return xmlOf(plist_dict_get_item(_root, std::string(key).c_str()));
}

} // namespace veltrane
