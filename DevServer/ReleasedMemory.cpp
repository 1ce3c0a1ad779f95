#include "DevServer/ReleasedMemory.h"

#include "Platform/WorkerPool.h"

#include <malloc.h>

#include <memory>

namespace veltrane::devserver {

void ReleasedMemory::limitArenas()
{
    mallopt(M_ARENA_MAX, 4);
}

void ReleasedMemory::afterLargeRequest()
{
    malloc_trim(0);
}

void ReleasedMemory::releaseInBackground(PlistValue tree)
{
    // One thread: trees are freed in the order their requests finished.
    static WorkerPool releaser(1);
    auto held = std::make_shared<PlistValue>(std::move(tree));
    releaser.submit([held] {
        *held = PlistValue();
        afterLargeRequest();
    });
}

} // namespace veltrane::devserver
