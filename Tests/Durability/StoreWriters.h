#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::durability {

// One store the client rewrites, as the kill test drives it.
struct StoreWriter {
    std::string name;
    // Rewrites the store with generation after generation, forever (runs in the child).
    std::function<void()> writeForever;
    // What is wrong with the store as found on disk after a kill, or nothing when it reads back
    // whole as some generation and the next start can use it (runs in a fresh child too).
    std::function<std::optional<std::string>()> check;
};

// Every store, by name. Each works on the sandbox home already set.
const std::vector<StoreWriter>& storeWriters();
const StoreWriter* storeWriterNamed(const std::string& name);

} // namespace veltrane::durability
