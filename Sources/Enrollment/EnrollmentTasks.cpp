/*
 * Registers what the two enrollment task types run; neither uses the loader or the parameters it
 * is handed.
 */
#include "Enrollment/EnrollmentTasks.h"

#include "Core/TaskHelper.h"
#include "Core/TaskRegistry.h"
#include "Enrollment/DeviceInfoReporter.h"

namespace veltrane {

void EnrollmentTasks::install()
{
    TaskRegistry::install({
        { TaskTypeConfigFiles, [](DataLoader&, const PlistDictionary&) { return TaskHelper::getConfigFiles(); } },
        { TaskTypeDeviceInfo,
            [](DataLoader&, const PlistDictionary&) {
                // The returned report is dropped, so a failed post still ends in a default Result.
                DeviceInfoReporter::detectAndPostDeviceInfo();
                return Result();
            } },
    });
}

} // namespace veltrane
