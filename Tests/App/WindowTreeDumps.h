#pragma once

#include "XInput.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace veltrane::testsupport {

// The view trees a running window writes on F12 into its shots folder ("view-tree-N.json"): each
// `next()` presses the key and reads the tree written for it, once every event before it was handled.
class WindowTreeDumps {
public:
    WindowTreeDumps(XInput& input, std::filesystem::path folder);
    // The tree written after this press (pressed again when a key got lost); an empty tree if none came.
    nlohmann::json next();

private:
    int written() const;

    XInput& _input;
    std::filesystem::path _folder;
};

} // namespace veltrane::testsupport
