#include "Cli/CliContext.h"

namespace veltrane::cli {

void registerEnrollmentCommands(CLI::App&, CliContext&) {}

} // namespace veltrane::cli
