/*
 * Writes a bash, zsh or fish completion script for a CLI11 command tree. The constructor walks the
 * tree once and flattens it into a list of commands, each with its path, subcommands and options;
 * text() then renders that list for the shell asked for and changes nothing. The three scripts
 * share one method: they rebuild the command path from the words already typed, skipping words
 * that extend no known path, and offer what the list holds for that path. The root command has the
 * empty path, which is where each walk starts.
 */
#include "Cli/CompletionScript.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace veltrane::cli {

namespace {

    // Inside single quotes in every shell we write for: a quote closes, is escaped, reopens.
    std::string singleQuoted(const std::string& text)
    {
        // Example: it's becomes 'it'\''s'. The shell reads three adjoining pieces, 'it', \' and
        // 's', as one word. Empty text gives '', still a word of its own, which the root's empty
        // path relies on.
        std::string quoted = "'";
        for (char c : text)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted + "'";
    }

    // A description on one line.
    std::string oneLine(std::string text)
    {
        // Each line feed or tab is swapped for one blank, so a description cannot split the single
        // script line its candidate is written on.
        for (char& c : text)
            if (c == '\n' || c == '\t')
                c = ' ';
        return text;
    }

    std::string joined(const std::vector<std::string>& words, const char* separator)
    {
        // The separator goes in only once the line has text, so there is none at the start or the
        // end, and an empty list gives an empty string. {"a", "b"} with "|" gives a|b, a shell
        // case pattern with two alternatives.
        std::string line;
        for (const auto& word : words)
            line += (line.empty() ? "" : separator) + word;
        return line;
    }

} // namespace

CompletionScript::CompletionScript(const CLI::App& program, std::string programName)
    : _programName(std::move(programName))
{
    // Takes a copy of the tree's names and descriptions. Commands or options added to the program
    // after this are not in the script.
    collect(program, "");
}

// Adds this command before its subcommands, depth first, so _commands starts with the root, whose
// path is empty. A path leaves out the program name: "show" under "traffic" is stored as "traffic
// show".
void CompletionScript::collect(const CLI::App& command, const std::string& path)
{
    Command entry { path, {}, {} };
    for (const CLI::Option* option : command.get_options()) {
        // A positional argument has no name to offer as a candidate.
        if (option->get_positional())
            continue;
        // CLI11 returns names without their dashes, so they are put back here. An option with a
        // long and a short name becomes two words, both with the same description. A plain flag
        // expects no items, hence takesValue is false for it.
        for (const auto& name : option->get_lnames())
            entry.options.push_back(
                { "--" + name, oneLine(option->get_description()), option->get_items_expected_max() > 0 });
        for (const auto& name : option->get_snames())
            entry.options.push_back(
                { "-" + name, oneLine(option->get_description()), option->get_items_expected_max() > 0 });
    }
    // Called without a filter, CLI11 returns just the subcommands parsed on the current command
    // line; the filter that accepts everything yields all the registered ones. This overload is
    // not const, hence the cast; the tree is only read.
    auto subcommands = const_cast<CLI::App&>(command).get_subcommands([](CLI::App*) { return true; });
    for (const CLI::App* subcommand : subcommands)
        entry.subcommands.push_back({ subcommand->get_name(), oneLine(subcommand->get_description()), false });
    _commands.push_back(std::move(entry));
    for (const CLI::App* subcommand : subcommands)
        collect(*subcommand, path.empty() ? subcommand->get_name() : path + " " + subcommand->get_name());
}

std::string CompletionScript::text(Shell shell) const
{
    switch (shell) {
    case Shell::Bash:
        return bash();
    case Shell::Zsh:
        return zsh();
    case Shell::Fish:
        return fish();
    }
    // Reached only if shell holds a value outside the enumeration.
    return {};
}

std::string CompletionScript::functionName() const
{
    // "veltrane-cli" gives _veltrane_cli, which all three shells accept as a function name. The
    // cast to unsigned char is needed because isalnum is undefined for negative char values.
    std::string name = "_";
    for (char c : _programName)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

std::vector<std::string> CompletionScript::quotedPaths() const
{
    // The root's empty path is left out: the walk starts there, so no typed word can lead to it.
    // The quotes make a path with a blank, such as 'traffic show', one literal case pattern or one
    // fish list element.
    std::vector<std::string> paths;
    for (const auto& command : _commands)
        if (!command.path.empty())
            paths.push_back(singleQuoted(command.path));
    return paths;
}

std::vector<std::string> CompletionScript::valueOptions() const
{
    // Names are gathered across all commands and listed once each. The bash and zsh scripts test
    // the previous word before they work out the command path, so an option that takes a value
    // under one command counts as such under every command.
    std::vector<std::string> names;
    for (const auto& command : _commands)
        for (const auto& option : command.options)
            if (option.takesValue && std::find(names.begin(), names.end(), option.name) == names.end())
                names.push_back(option.name);
    return names;
}

// The word before the cursor that takes a value completes file names; otherwise the words after
// the command path typed so far (words that are no command, such as option values, are skipped).
std::string CompletionScript::bash() const
{
    // COMP_WORDS[0] is the program, so the walk starts at 1. ${path:+$path } adds the blank only
    // when path is not empty: "traffic" first matches alone, then "show" is tried as "traffic
    // show".
    std::ostringstream out;
    out << "# bash completion for " << _programName << ": source this file, or install it as\n"
        << "# /usr/share/bash-completion/completions/" << _programName << "\n"
        << functionName() << "()\n{\n"
        << "    local current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD-1]}\n"
        << "    local path= word index words\n"
        << "    case $previous in\n"
        << "    " << joined(valueOptions(), "|") << ")\n"
        << "        COMPREPLY=($(compgen -f -- \"$current\"))\n"
        << "        return ;;\n"
        << "    esac\n"
        << "    for ((index = 1; index < COMP_CWORD; index++)); do\n"
        << "        word=${COMP_WORDS[index]}\n"
        << "        case \"${path:+$path }$word\" in\n"
        << "        " << joined(quotedPaths(), "|") << ")\n"
        << "            path=\"${path:+$path }$word\" ;;\n"
        << "        esac\n"
        << "    done\n"
        << "    case $path in\n";
    for (const auto& command : _commands) {
        // compgen -W takes plain words, so the descriptions are dropped here.
        std::vector<std::string> words;
        for (const auto& word : command.subcommands)
            words.push_back(word.name);
        for (const auto& word : command.options)
            words.push_back(word.name);
        out << "    " << singleQuoted(command.path) << ") words=" << singleQuoted(joined(words, " ")) << " ;;\n";
    }
    out << "    esac\n"
        << "    COMPREPLY=($(compgen -W \"$words\" -- \"$current\"))\n"
        << "}\n"
        << "complete -F " << functionName() << " " << _programName << "\n";
    return out.str();
}

// The same walk as for bash; candidates carry their descriptions.
std::string CompletionScript::zsh() const
{
    // zsh arrays count from 1 and words[1] is the program, so the walk starts at 2. The variable
    // is called cmdpath because zsh ties the name path to PATH.
    std::ostringstream out;
    out << "#compdef " << _programName << "\n"
        << "# zsh completion for " << _programName << ": install it as _" << _programName << " in a folder of $fpath\n"
        << functionName() << "()\n{\n"
        << "    local cmdpath= word index\n"
        << "    local -a candidates\n"
        << "    case ${words[CURRENT-1]} in\n"
        << "    (" << joined(valueOptions(), "|") << ")\n"
        << "        _files\n"
        << "        return ;;\n"
        << "    esac\n"
        << "    for ((index = 2; index < CURRENT; index++)); do\n"
        << "        word=${words[index]}\n"
        << "        case \"${cmdpath:+$cmdpath }$word\" in\n"
        << "        (" << joined(quotedPaths(), "|") << ")\n"
        << "            cmdpath=\"${cmdpath:+$cmdpath }$word\" ;;\n"
        << "        esac\n"
        << "    done\n"
        << "    case $cmdpath in\n";
    for (const auto& command : _commands) {
        std::vector<std::string> candidates;
        // _describe splits each candidate at the colon into word and description, so each pair is
        // quoted as one array element.
        for (const auto* words : { &command.subcommands, &command.options })
            for (const auto& word : *words)
                candidates.push_back(singleQuoted(word.name + ":" + word.description));
        out << "    (" << singleQuoted(command.path) << ") candidates=(" << joined(candidates, " ") << ") ;;\n";
    }
    // The closing call matters when zsh autoloads the file from $fpath: the first completion runs
    // the file's body, which must then complete as well as define the function.
    out << "    esac\n"
        << "    _describe -t commands " << singleQuoted(_programName) << " candidates\n"
        << "}\n"
        << functionName() << " \"$@\"\n";
    return out.str();
}

std::string CompletionScript::fish() const
{
    // Name of the helper function in the script that compares the typed path with its argument.
    const std::string at = functionName() + "_at";
    std::ostringstream out;
    out << "# fish completion for " << _programName << ": install it as\n"
        << "# ~/.config/fish/completions/" << _programName << ".fish\n"
        << "set -g " << functionName() << "_paths " << joined(quotedPaths(), " ") << "\n"
        << "# True when the command path typed so far is the one given.\n"
        << "function " << at << "\n"
        << "    set -l path ''\n"
        << "    for word in (commandline -opc)[2..-1]\n"
        << "        set -l next (string trim -- \"$path $word\")\n"
        << "        contains -- $next $" << functionName() << "_paths; and set path $next\n"
        << "    end\n"
        << "    test \"$path\" = \"$argv[1]\"\n"
        << "end\n"
        << "complete -c " << _programName << " -f\n";
    for (const auto& command : _commands) {
        // Quoted twice, since fish evaluates the condition as a command of its own. For "traffic
        // show" the script holds '_veltrane_cli_at '\''traffic show'\''', which fish then runs as
        // _veltrane_cli_at 'traffic show'.
        const std::string condition = singleQuoted(at + " " + singleQuoted(command.path));
        for (const auto& word : command.subcommands)
            out << "complete -c " << _programName << " -n " << condition << " -a " << singleQuoted(word.name) << " -d "
                << singleQuoted(word.description) << "\n";
        for (const auto& word : command.options) {
            // fish wants names without dashes: "--plist" becomes -l plist and "-h" becomes -s h.
            // For an option with a value, -r demands an argument and -F brings back the file names
            // that the script's general -f turned off.
            bool isLong = word.name.rfind("--", 0) == 0;
            out << "complete -c " << _programName << " -n " << condition << (isLong ? " -l " : " -s ")
                << word.name.substr(isLong ? 2 : 1) << (word.takesValue ? " -r -F" : "") << " -d "
                << singleQuoted(word.description) << "\n";
        }
    }
    return out.str();
}

} // namespace veltrane::cli
