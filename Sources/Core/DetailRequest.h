#pragma once

#include "Core/DataLoader.h"

namespace veltrane {

// What a screen that shows one item's detail owns of its request: the loader it asks, the id it
// asks for, and the detail task type. Releasing it cancels every task of that type, whoever asked,
// so no answer reaches a screen that is gone. Main thread only.
class DetailRequest {
public:
    DetailRequest(DataLoader& loader, TaskType type, PlistValue id);
    ~DetailRequest();
    DetailRequest(const DetailRequest&) = delete;
    DetailRequest& operator=(const DetailRequest&) = delete;

    DataLoader& loader() const { return _loader; }
    const PlistValue& id() const { return _id; }

private:
    DataLoader& _loader;
    TaskType _type;
    PlistValue _id;
};

} // namespace veltrane
