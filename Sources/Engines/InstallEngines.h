#pragma once

namespace veltrane {

// Every subsystem's task types, each subsystem's in one registration: what a task of each type
// runs and keeps. Both programs (the app and the command line) call it before their first task.
void installEngines();

} // namespace veltrane
