#include "Cli/TaskWaiter.h"

#include "Cli/CliContext.h"
#include "Platform/RunLoop.h"

#include <iostream>

namespace veltrane::cli {

bool TaskWaiter::waitForFinish(double safetySeconds)
{
    return RunLoop::main().runUntil([this] { return hasFinished(); }, safetySeconds);
}

int printResult(const Result& result)
{
    if (const auto* error = result.error()) {
        std::cerr << "error: " << error->description << "\n";
        return ExitTaskError;
    }
    if (const auto* value = result.plist()) {
        std::cout << value->toXml();
        return ExitSuccess;
    }
    std::cerr << "no usable answer\n";
    return ExitNoAnswer;
}

} // namespace veltrane::cli
