/*
 * Sets up CLI11 so that programs share the same flags, error wording and exit statuses. `prepare`
 * must run before `parse`: it installs the flags and the failure message that `parse` triggers
 * when CLI11 throws. The validators return an empty string to accept a value and a message to
 * refuse it, which is CLI11's convention.
 */
#include "Platform/CommandLine.h"

#include "Platform/Log.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iostream>

namespace veltrane {

namespace {

    // The command the line had reached when it failed, e.g. "veltrane-cli fetch news".
    std::string commandPath(const CLI::App& app)
    {
        std::string path = app.get_name();
        const CLI::App* current = &app;
        for (;;) {
            // Without a filter, get_subcommands gives the subcommands met on the line, so
            // following the last one at each level ends at the deepest command reached.
            auto parsed = current->get_subcommands();
            if (parsed.empty())
                return path;
            current = parsed.back();
            path += " " + current->get_name();
        }
    }

    // An empty result means either that the prefix is absent or that nothing follows it; callers
    // treat both as no match.
    std::string afterPrefix(const std::string& text, const std::string& prefix)
    {
        return text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : std::string();
    }

    std::optional<long long> wholeNumber(const std::string& text)
    {
        long long value = 0;
        // The whole text must be used up: "12x" stops at the x and is refused, as are an empty
        // text, a leading space or plus sign, and a number too large for long long.
        auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (failure != std::errc() || end != text.data() + text.size())
            return std::nullopt;
        return value;
    }

    // Each command's own help under a heading that names it in full, depth first.
    void appendCommandsHelp(const CLI::App& command, const std::string& path, std::string& text)
    {
        // The empty filter asks for the subcommands defined, whether or not they were on the line.
        for (const CLI::App* subcommand : command.get_subcommands({})) {
            auto named = path + " " + subcommand->get_name();
            // The help opens with the description and the usage ("Usage: get [OPTIONS] KEY"): the heading
            // is that usage with the command named in full.
            auto help = subcommand->help();
            // The min calls turn "not found" into the end of the text, so substr gets a valid
            // position and a help without a usage line yields a heading of just the name.
            auto usageStart = std::min(help.size(), help.find("Usage: "));
            auto usageEnd = std::min(help.size(), help.find('\n', usageStart));
            auto usage = help.substr(usageStart, usageEnd - usageStart);
            // What follows the command's name in the usage: "Usage: get [OPTIONS] KEY" leaves "
            // [OPTIONS] KEY", and under the path "tool" the heading reads "tool get [OPTIONS]
            // KEY:".
            auto arguments = usage.substr(
                std::min(usage.size(), usage.find(subcommand->get_name()) + subcommand->get_name().size()));
            // The cut at the usage line also drops the description that stood before it, so it is
            // put back under the heading.
            text += "\n" + named + arguments + ":\n  " + subcommand->get_description() + "\n"
                + help.substr(std::min(help.size(), usageEnd + 1));
            appendCommandsHelp(*subcommand, named, text);
        }
    }

    std::string everyCommandsHelp(const CLI::App& app)
    {
        std::string text = app.help();
        appendCommandsHelp(app, app.get_name(), text);
        return text;
    }

} // namespace

void CommandLine::prepare(CLI::App& app)
{
    app.add_flag_callback(
        "--verbose", [] { Log::setConsoleShown(true); },
        "log what the program does on stderr (or set VELTRANE_LOG=info)");
    // Quiet is the starting state; the --verbose callback runs later, during parsing, and can turn
    // the console on.
    Log::setConsoleShown(false);
    // Every command with its options and arguments at once (the man pages are made from it).
    app.add_flag_callback(
        "--help-all",
        [&app] {
            // Success ends parsing at once, before missing arguments are complained about; `parse`
            // catches it and returns 0.
            std::cout << everyCommandsHelp(app);
            throw CLI::Success();
        },
        "print the help of every command, one after the other");
    // CLI11 passes the app whose exit was called, here the top one, so `commandPath` has to look
    // up the command that was reached.
    app.failure_message([](const CLI::App* failed, const CLI::Error& error) {
        return "error: " + plainMessage(error) + " (" + commandPath(*failed) + " --help shows the usage)\n";
    });
}

std::optional<int> CommandLine::parse(CLI::App& app, int argc, char** argv)
{
    // Set before parsing so that messages and help show the bare program name: "/usr/bin/tool"
    // becomes "tool".
    app.name(std::filesystem::path(argv[0]).filename().string());
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // exit prints the help or the failure message and returns CLI11's own code; its various
        // nonzero codes are folded into `usageExit`.
        int code = app.exit(error);
        return code == 0 ? 0 : usageExit;
    }
    return std::nullopt;
}

int CommandLine::usageError(const std::string& message)
{
    std::cerr << "error: " << message << "\n";
    return usageExit;
}

// Works by matching CLI11's English wording, so a change of that wording in the library makes a
// message fall through to the end, where it is returned as it came.
std::string CommandLine::plainMessage(const CLI::Error& error)
{
    std::string text = error.what();
    if (auto converted = afterPrefix(text, "Could not convert: "); !converted.empty()) {
        // "Could not convert: --port = abc" becomes --port: "abc" is not a number. The first " = "
        // splits it, so a value that contains another stays whole.
        auto equals = converted.find(" = ");
        if (equals != std::string::npos)
            return converted.substr(0, equals) + ": \"" + converted.substr(equals + 3) + "\" is not a number";
    }
    if (text == "A subcommand is required")
        return "a command is required";
    for (const char* prefix :
        { "The following argument was not expected: ", "The following arguments were not expected: " })
        if (auto extras = afterPrefix(text, prefix); !extras.empty())
            return "unexpected argument: " + extras;
    // "--port: 1 required INT missing" becomes "--port needs a value".
    if (text.find(" required ") != std::string::npos && text.ends_with(" missing"))
        return text.substr(0, text.find(':')) + " needs a value";
    return text;
}

CLI::Validator CommandLine::wholeNumberFrom(long long least)
{
    // `least` is captured by value because the validator outlives this call. With a least of 1,
    // "0" is refused as below 1 while "1" passes.
    return CLI::Validator(
        [least](std::string& text) -> std::string {
            auto value = wholeNumber(text);
            if (!value)
                return "\"" + text + "\" is not a whole number";
            if (*value < least)
                return "\"" + text + "\" is below " + std::to_string(least);
            return {};
        },
        "", "whole number");
}

CLI::Validator CommandLine::numberFrom(double least)
{
    return CLI::Validator(
        [least](std::string& text) -> std::string {
            double value = 0;
            // from_chars ignores the locale, so "1,5" is refused even where a comma is the decimal
            // sign.
            auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (failure != std::errc() || end != text.data() + text.size())
                return "\"" + text + "\" is not a number";
            // CLI11's to_string prints 0.5 as "0.5"; std::to_string would give "0.500000".
            if (value < least)
                return "\"" + text + "\" is below " + CLI::detail::to_string(least);
            return {};
        },
        "", "number");
}

CLI::Validator CommandLine::port()
{
    return CLI::Validator(
        [](std::string& text) -> std::string {
            auto value = wholeNumber(text);
            // A number too large for long long comes back as nothing and gets the same message as
            // 65536.
            if (!value || *value < 0 || *value > 65535)
                return "\"" + text + "\" is no port: give 1 to 65535, or 0 for any free port";
            return {};
        },
        "", "port");
}

// Refuses just the empty name; whether the folder exists is not looked at here.
CLI::Validator CommandLine::folder()
{
    return CLI::Validator(
        [](std::string& text) -> std::string { return text.empty() ? "needs a folder, not an empty name" : ""; }, "",
        "folder");
}

} // namespace veltrane
