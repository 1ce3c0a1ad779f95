#pragma once

namespace veltrane::render {

class PainterRegistry;

// Registers the painter of every view kind Kit has, most derived kinds first.
class Painters {
public:
    static void registerAll(PainterRegistry& registry);
};

} // namespace veltrane::render
