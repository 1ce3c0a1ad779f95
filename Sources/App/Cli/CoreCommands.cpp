#include "Cli/CliContext.h"

namespace veltrane::cli {

void registerCoreCommands(CLI::App&, CliContext&) {}

} // namespace veltrane::cli
