#pragma once

namespace veltrane {

// The enrollment subsystem's task types: the configuration download of a join and the carrier
// report.
class EnrollmentTasks {
public:
    static void install();
};

} // namespace veltrane
