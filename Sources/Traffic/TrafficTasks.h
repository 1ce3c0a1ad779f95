#pragma once

namespace veltrane {

// The traffic task type: one accounting pass of the shared detector.
class TrafficTasks {
public:
    static void install();
};

} // namespace veltrane
