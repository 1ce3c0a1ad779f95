#include "Cli/CliContext.h"

namespace veltrane::cli {

void registerNotificationsCommands(CLI::App&, CliContext&) {}

} // namespace veltrane::cli
