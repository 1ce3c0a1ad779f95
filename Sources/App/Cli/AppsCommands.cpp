#include "Cli/CliContext.h"

namespace veltrane::cli {

void registerAppsCommands(CLI::App&, CliContext&) {}

} // namespace veltrane::cli
