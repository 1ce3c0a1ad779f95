#include "Cli/CliContext.h"

namespace veltrane::cli {

void registerApnCommands(CLI::App&, CliContext&) {}

} // namespace veltrane::cli
