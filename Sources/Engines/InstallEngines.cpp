/*
 * Registers the task types of six subsystems, one install call each; a subsystem whose call is
 * dropped here loses its registration from this function.
 */
#include "Engines/InstallEngines.h"

#include "Apps/AppTasks.h"
#include "Contacts/ContactsTasks.h"
#include "Enrollment/EnrollmentTasks.h"
#include "News/NewsTasks.h"
#include "Notifications/NotificationTasks.h"
#include "Traffic/TrafficTasks.h"

namespace veltrane {

void installEngines()
{
    EnrollmentTasks::install();
    NewsTasks::install();
    NotificationTasks::install();
    AppTasks::install();
    ContactsTasks::install();
    TrafficTasks::install();
}

} // namespace veltrane
