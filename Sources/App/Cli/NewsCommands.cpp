#include "Cli/CliContext.h"

namespace veltrane::cli {

void registerNewsCommands(CLI::App&, CliContext&) {}

} // namespace veltrane::cli
