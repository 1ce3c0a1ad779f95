#pragma once

#include "Render/ViewPainter.h"

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace veltrane::render {

// Which painter draws a view: the first registered kind the view is (an app's own Label subclass
// draws as a label). Kinds are registered most derived first; the answer is cached per dynamic type
// so that a frame does one hash lookup per view.
class PainterRegistry {
public:
    static PainterRegistry& shared();

    template <class ViewKind> void add(std::shared_ptr<const ViewPainter> painter)
    {
        _kinds.push_back({ [](const kit::View& view) { return dynamic_cast<const ViewKind*>(&view) != nullptr; },
            std::move(painter) });
        _byType.clear();
    }
    // Null when the view has nothing of its own to draw.
    const ViewPainter* painterFor(const kit::View& view);

private:
    PainterRegistry();
    struct Kind {
        std::function<bool(const kit::View&)> matches;
        std::shared_ptr<const ViewPainter> painter;
    };
    std::vector<Kind> _kinds;
    std::unordered_map<std::type_index, const ViewPainter*> _byType;
};

} // namespace veltrane::render
