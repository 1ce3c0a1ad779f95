#pragma once

#include <string>

namespace veltrane::devserver {

// Generated pictures for the demo data (no artwork ships with the server): soft gradients with a
// few shapes, different for every seed, encoded in memory.
class DemoPictures {
public:
    static std::string png(int width, int height, unsigned seed);
    static std::string jpeg(int width, int height, unsigned seed);
};

} // namespace veltrane::devserver
