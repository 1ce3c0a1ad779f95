/*
 * Registers a handler for TaskTypeFlowData that ignores its loader and dictionary, runs
 * updateStates on the shared detector and returns a default Result.
 */
#include "Traffic/TrafficTasks.h"

#include "Core/TaskRegistry.h"
#include "Core/TaskType.h"
#include "Traffic/FlowDataDetector.h"

namespace veltrane {

void TrafficTasks::install()
{
    TaskRegistry::install({ { TaskTypeFlowData, [](DataLoader&, const PlistDictionary&) {
                                 FlowDataDetector::detector().updateStates();
                                 return Result();
                             } } });
}

} // namespace veltrane
