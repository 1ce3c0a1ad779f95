// `completion SHELL`: the completion script of this command line for bash, zsh or fish.
#include "Cli/CliContext.h"
#include "Cli/CompletionScript.h"

#include <iostream>
#include <map>
#include <memory>

namespace veltrane::cli {

void registerCompletionCommand(CLI::App& app, CliContext& context)
{
    static const std::map<std::string, CompletionScript::Shell> shells { { "bash", CompletionScript::Shell::Bash },
        { "zsh", CompletionScript::Shell::Zsh }, { "fish", CompletionScript::Shell::Fish } };
    auto shell = std::make_shared<CompletionScript::Shell>();
    auto* completion = app.add_subcommand("completion", "print the shell completion script for bash, zsh or fish");
    completion->add_option("shell", *shell, "bash, zsh or fish")
        ->required()
        ->transform(CLI::CheckedTransformer(shells, CLI::ignore_case));
    // The tree is read when the command runs, so every command registered after this one is in it.
    completion->callback(context.run([&app, shell] {
        std::cout << CompletionScript(app, "veltrane-cli").text(*shell);
        return ExitSuccess;
    }));
}

} // namespace veltrane::cli
