/*
 * Turns the text of a host script into a list of commands, or into an error that names the line.
 * Each line is trimmed, split into a command word and the rest, and looked up in a grammar table
 * that says what must follow the word. Checks on the values, such as ranges and file names, come
 * after that shape check and rely on it. A script with an error yields no commands, so it cannot
 * run halfway.
 */
#include "Render/HostScript.h"

#include <cmath>
#include <map>
#include <sstream>

namespace veltrane::render {

namespace {

    // What may follow a command word. The number count is read only when takesRest is false, and
    // restOptional matters only when it is true.
    struct Grammar {
        ScriptCommand::Kind kind;
        int numbers; // how many numbers follow
        bool takesRest; // the rest of the line is one text
        bool restOptional = false; // ... which may be left out
    };

    const std::map<std::string, Grammar>& grammar()
    {
        using Kind = ScriptCommand::Kind;
        static const std::map<std::string, Grammar> table {
            { "tap", { Kind::Tap, 2, false } },
            { "drag", { Kind::Drag, 5, false } },
            { "type", { Kind::Type, 0, true } },
            { "key", { Kind::Key, 0, true } },
            { "wait", { Kind::Wait, 1, false } },
            { "until-idle", { Kind::UntilIdle, 0, false } },
            { "shot", { Kind::Shot, 0, true } },
            { "dump", { Kind::Dump, 0, true } },
            { "open", { Kind::Open, 0, true } },
            { "push", { Kind::Push, 0, true, true } },
            { "background", { Kind::Background, 0, false } },
            { "foreground", { Kind::Foreground, 0, false } },
            { "location", { Kind::Location, 2, false } },
        };
        return table;
    }

    std::string trimmed(const std::string& text)
    {
        // Carriage returns count as blanks, so a script saved with Windows line ends reads the
        // same.
        auto first = text.find_first_not_of(" \t\r");
        if (first == std::string::npos)
            return {};
        auto last = text.find_last_not_of(" \t\r");
        return text.substr(first, last - first + 1);
    }

    // Takes the next word and accepts it only as a whole: for "12px" stod uses 2 of 4 characters,
    // so it is refused. stod throws on a word that is no number or is out of range, and it accepts
    // "inf" and "nan", which the finite test turns away.
    bool readNumber(std::istringstream& words, double& value)
    {
        std::string word;
        if (!(words >> word))
            return false;
        std::size_t used = 0;
        try {
            value = std::stod(word, &used);
        } catch (...) {
            return false;
        }
        return used == word.size() && std::isfinite(value);
    }

} // namespace

// Refuses names that could lead out of the folder or be cut short: the two dot names, a slash, or
// an embedded zero byte. The length limit is in bytes, so a name in Chinese reaches it with fewer
// characters.
bool HostScript::isSafeName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.size() > 200)
        return false;
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

HostScript::Parsed HostScript::parse(const std::string& text)
{
    Parsed parsed;
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    // Also drops the commands read so far, so a caller never sees a partial script next to an
    // error.
    auto fail = [&](const std::string& message) {
        parsed.error = "line " + std::to_string(number) + ": " + message;
        parsed.commands.clear();
        return parsed;
    };
    while (std::getline(lines, raw)) {
        // Counted before blank and comment lines are skipped, so the number matches what an editor
        // shows.
        ++number;
        std::string line = trimmed(raw);
        if (line.empty() || line.front() == '#')
            continue;
        auto space = line.find_first_of(" \t");
        std::string word = line.substr(0, space);
        // A line of one word has no space to cut at, and the rest is then empty. Inner blanks of
        // the rest are kept, so typed text may contain several words.
        std::string rest = space == std::string::npos ? "" : trimmed(line.substr(space));
        auto found = grammar().find(word);
        if (found == grammar().end())
            return fail("unknown command \"" + word + "\"");
        const Grammar& rule = found->second;
        ScriptCommand command;
        command.kind = rule.kind;
        command.line = number;
        if (rule.takesRest) {
            if (rest.empty() && !rule.restOptional)
                return fail("\"" + word + "\" needs an argument");
            command.text = rest;
        } else {
            std::istringstream words(rest);
            for (int i = 0; i < rule.numbers; ++i) {
                double value = 0;
                if (!readNumber(words, value))
                    return fail("\"" + word + "\" needs " + std::to_string(rule.numbers) + " number"
                        + (rule.numbers > 1 ? "s" : ""));
                command.numbers.push_back(value);
            }
            // Leftover words are an error for commands without numbers too: "background now" is
            // refused.
            std::string extra;
            if (words >> extra)
                return fail("unexpected \"" + extra + "\" after \"" + word + "\"");
        }
        if (command.kind == ScriptCommand::Kind::Key && command.text != "return" && command.text != "backspace")
            return fail("unknown key \"" + command.text + "\" (return or backspace)");
        if ((command.kind == ScriptCommand::Kind::Shot || command.kind == ScriptCommand::Kind::Dump)
            && !isSafeName(command.text))
            return fail("\"" + command.text + "\" is not a plain file name");
        // Indexing is in range here because the grammar has already required one number for wait
        // and five for drag.
        if ((command.kind == ScriptCommand::Kind::Wait && command.numbers[0] < 0)
            || (command.kind == ScriptCommand::Kind::Drag && command.numbers[4] < 0))
            return fail("a duration cannot be negative");
        // Latitude comes first, so "location 121 31" is refused because 121 is over 90, which
        // catches many swapped pairs.
        if (command.kind == ScriptCommand::Kind::Location
            && (std::abs(command.numbers[0]) > 90 || std::abs(command.numbers[1]) > 180))
            return fail("a location is a latitude from -90 to 90 and a longitude from -180 to 180");
        parsed.commands.push_back(std::move(command));
    }
    return parsed;
}

} // namespace veltrane::render
