/*
 * Picks a view's painter by testing the registered kinds in order and remembers the answer for the
 * view's exact type.
 */
#include "Render/PainterRegistry.h"

#include "Render/Painters.h"

namespace veltrane::render {

PainterRegistry& PainterRegistry::shared()
{
    static PainterRegistry registry;
    return registry;
}

PainterRegistry::PainterRegistry()
{
    Painters::registerAll(*this);
}

const ViewPainter* PainterRegistry::painterFor(const kit::View& view)
{
    std::type_index type(typeid(view));
    if (auto found = _byType.find(type); found != _byType.end())
        return found->second;
    const ViewPainter* chosen = nullptr;
    for (const auto& kind : _kinds) {
        if (kind.matches(view)) {
            chosen = kind.painter.get();
            break;
        }
    }
    // A null answer is stored too, so undrawn types are searched once until `add` clears the
    // cache.
    _byType.emplace(type, chosen);
    return chosen;
}

} // namespace veltrane::render
