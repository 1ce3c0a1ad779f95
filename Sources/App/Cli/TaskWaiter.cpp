/*
 * Runs the main loop while a command waits for its task, then turns a task's result into output
 * and an exit code. Wait first: result() may be read only once waitForFinish() has returned true.
 */
#include "Cli/TaskWaiter.h"

#include "Cli/CliContext.h"
#include "Cli/CliReport.h"
#include "Platform/RunLoop.h"

#include <iostream>

namespace veltrane::cli {

bool TaskWaiter::waitForFinish(double safetySeconds)
{
    return RunLoop::main().runUntil([this] { return hasFinished(); }, safetySeconds);
}

int printResult(const Result& result, const std::string& whatMissing)
{
    if (const auto* error = result.error())
        return CliReport::error(error->description);
    if (const auto* value = result.plist()) {
        std::string reason;
        auto xml = value->toXml(&reason);
        // Empty XML means the conversion failed, and toXml() has then put the cause in reason.
        if (xml.empty())
            return CliReport::error(reason);
        std::cout << xml;
        return ExitSuccess;
    }
    return CliReport::noAnswer(whatMissing);
}

} // namespace veltrane::cli
