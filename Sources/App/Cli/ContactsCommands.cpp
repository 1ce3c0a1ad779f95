#include "Cli/CliContext.h"

namespace veltrane::cli {

void registerContactsCommands(CLI::App&, CliContext&) {}

} // namespace veltrane::cli
