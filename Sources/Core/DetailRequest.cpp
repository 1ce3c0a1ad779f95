/*
 * Holds only a reference to the loader and uses it on destruction, so the loader must outlive
 * this.
 */
#include "Core/DetailRequest.h"

namespace veltrane {

DetailRequest::DetailRequest(DataLoader& loader, TaskType type, PlistValue id)
    : _loader(loader)
    , _type(type)
    , _id(std::move(id))
{
}

DetailRequest::~DetailRequest()
{
    _loader.closeTaskWithType(_type);
}

} // namespace veltrane
