#pragma once

#include "Platform/PlistValue.h"

namespace veltrane::devserver {

// The allocator's hold on memory the server no longer uses. A backup of a whole address book
// builds a few hundred megabytes of property-list trees on whichever worker takes it; glibc keeps
// each worker arena's freed pages, so without this every stored backup grew the process for good.
class ReleasedMemory {
public:
    // At start-up: a few arenas shared by the workers instead of one per busy thread.
    static void limitArenas();
    // After a request that built large trees: their freed pages go back to the system.
    static void afterLargeRequest();
    // Frees a large tree and then gives the pages back on a thread of its own, so that the
    // request that built it answers without waiting for either.
    static void releaseInBackground(PlistValue tree);
};

} // namespace veltrane::devserver
