#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace veltrane::cli {

// A shell's completion script for a command tree, read off the tree itself, so that every command
// and option the program parses is offered and nothing else.
class CompletionScript {
public:
    enum class Shell { Bash, Zsh, Fish };

    CompletionScript(const CLI::App& program, std::string programName);

    std::string text(Shell shell) const;

private:
    struct Word {
        std::string name;
        std::string description;
        bool takesValue = false;
    };
    // One command of the tree: the words leading to it ("traffic show"), what may follow it.
    struct Command {
        std::string path;
        std::vector<Word> subcommands;
        std::vector<Word> options;
    };

    void collect(const CLI::App& command, const std::string& path);
    std::string bash() const;
    std::string zsh() const;
    std::string fish() const;
    std::string functionName() const;
    std::vector<std::string> quotedPaths() const;
    std::vector<std::string> valueOptions() const;

    std::string _programName;
    std::vector<Command> _commands;
};

} // namespace veltrane::cli
