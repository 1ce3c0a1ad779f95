/*
 * Writes a command's failure to stderr and returns the matching exit code, so that callers can
 * report and return in one statement; listings go to stdout as XML.
 */
#include "Cli/CliReport.h"

#include "Cli/CliContext.h"

#include "Core/TaskHelper.h"

#include <iostream>

namespace veltrane::cli {

int CliReport::error(const std::string& message)
{
    // From the point where this notice starts, the rest of the message is replaced; text before it
    // is kept.
    auto notice = message.find(TaskHelper::noServerMessage);
    if (notice == std::string::npos)
        std::cerr << "error: " << message << "\n";
    else
        std::cerr << "error: " << message.substr(0, notice) << notJoinedMessage << "\n";
    return ExitTaskError;
}

int CliReport::usage(const std::string& message)
{
    std::cerr << "error: " << message << "\n";
    return ExitUsage;
}

int CliReport::noAnswer(const std::string& whatMissing)
{
    std::cerr << "error: no usable answer: " << whatMissing << "\n";
    return ExitNoAnswer;
}

CLI::Option* CliReport::addPlistFlag(CLI::App* command, bool& wanted)
{
    return command->add_flag("--plist", wanted, "print the listing as an XML property list (for scripts)");
}

void CliReport::printPlist(const PlistValue& value)
{
    // A text XML cannot carry is refused whole rather than printed raw.
    std::string reason;
    // Empty XML means refusal: the reason goes to stderr and stdout stays empty.
    auto xml = value.toXml(&reason);
    if (xml.empty())
        std::cerr << reason << "\n";
    std::cout << xml;
}

} // namespace veltrane::cli
