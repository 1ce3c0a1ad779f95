#include "Cli/CliContext.h"

namespace veltrane::cli {

void registerTrafficCommands(CLI::App&, CliContext&) {}

} // namespace veltrane::cli
