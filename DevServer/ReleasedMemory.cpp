#include "DevServer/ReleasedMemory.h"

#include <malloc.h>

namespace veltrane::devserver {

void ReleasedMemory::limitArenas()
{
    mallopt(M_ARENA_MAX, 4);
}

void ReleasedMemory::afterLargeRequest()
{
    malloc_trim(0);
}

} // namespace veltrane::devserver
