// The completion scripts, loaded into the real shells and asked what follows a partly typed line.
#include "CliProcess.h"

#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace veltrane;
using testsupport::lines;
using testsupport::runCli;
using testsupport::runProgram;

namespace {

// One partly typed command line and what completion must and must not answer to it; the same cases
// are put to all three shells.
struct Typed {
    std::vector<std::string> words; // after the program's name; the last one is being typed
    std::vector<std::string> offered; // each must be among the candidates
    std::vector<std::string> notOffered;
};

// An empty last word means the cursor stands after a space, with nothing typed of the next word.
// The rows check that a nested command stays hidden until its parent is typed and that options
// belong to their own command. In the last row --home and its value /tmp must be skipped for the
// path to be read as traffic pass, which has --counters but not --csv.
const std::vector<Typed> typedLines {
    { { "" }, { "traffic", "contacts", "apn", "completion", "--home", "--help" }, { "show", "--csv" } },
    { { "tra" }, { "traffic" }, { "contacts" } },
    { { "traffic", "" }, { "show", "pass", "plan" }, { "contacts" } },
    { { "traffic", "show", "--" }, { "--csv", "--plist", "--home" }, { "--counters" } },
    { { "--home", "/tmp", "traffic", "pass", "--c" }, { "--counters" }, { "--csv" } },
};

class CompletionCommandTest : public ::testing::Test {
protected:
    // Writes the script the CLI prints for this shell into the temporary home, where the shell can
    // source it. A failing command is recorded but does not stop the test here.
    std::filesystem::path script(const std::string& shell)
    {
        auto outcome = runCli({ "completion", shell });
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        auto path = _folder / ("completion." + shell);
        std::ofstream(path) << outcome.out;
        return path;
    }
    // Candidates' names, without the descriptions that zsh and fish print beside them.
    static std::vector<std::string> names(const std::string& output, char separator)
    {
        std::vector<std::string> found;
        // A line without the separator is kept whole, because find then returns npos and substr
        // takes everything.
        for (const auto& line : lines(output))
            found.push_back(line.substr(0, line.find(separator)));
        return found;
    }
    // The single quotes keep an empty word as a word of its own, so { "traffic", "" } becomes "
    // 'traffic' ''". A word must not contain a single quote itself.
    static std::string quoted(const std::vector<std::string>& words)
    {
        std::string line;
        for (const auto& word : words)
            line += " '" + word + "'";
        return line;
    }
    static void expectOffers(const std::vector<std::string>& candidates, const Typed& typed)
    {
        for (const auto& word : typed.offered)
            EXPECT_NE(std::find(candidates.begin(), candidates.end(), word), candidates.end()) << word;
        for (const auto& word : typed.notOffered)
            EXPECT_EQ(std::find(candidates.begin(), candidates.end(), word), candidates.end()) << word;
    }
    testsupport::TemporaryHome _home;
    // Initialised from _home, so it has to stay declared after it.
    std::filesystem::path _folder = _home.path();
};

} // namespace

TEST_F(CompletionCommandTest, BashOffersTheCommandsAndOptionsOfThePathTyped)
{
    auto path = script("bash");
    for (const auto& typed : typedLines) {
        SCOPED_TRACE(quoted(typed.words));
        // Bash's completion variables are filled by hand and the function is called directly.
        // COMP_WORDS starts with the program's name at index 0, so the word being typed has index
        // words.size(): { "traffic", "" } gives COMP_CWORD=2.
        auto shell = "source '" + path.string() + "'; COMP_WORDS=(veltrane-cli" + quoted(typed.words) + "); COMP_CWORD="
            + std::to_string(typed.words.size()) + "; _veltrane_cli; printf '%s\\n' \"${COMPREPLY[@]}\"";
        auto outcome = runProgram("bash", { "--norc", "-c", shell });
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        expectOffers(names(outcome.out, '\n'), typed);
    }
    // An option that takes a value completes file names.
    auto shell = "source '" + path.string() + "'; cd / ; COMP_WORDS=(veltrane-cli --home e); COMP_CWORD=2;"
        + " _veltrane_cli; printf '%s\\n' \"${COMPREPLY[@]}\"";
    // The cd to / makes the answer predictable: "e" then has to offer the folder etc.
    expectOffers(lines(runProgram("bash", { "--norc", "-c", shell }).out), { {}, { "etc" }, {} });
}

TEST_F(CompletionCommandTest, ZshDescribesTheCommandsAndOptionsOfThePathTyped)
{
    auto path = script("zsh");
    for (const auto& typed : typedLines) {
        SCOPED_TRACE(quoted(typed.words));
        // compsys's _describe stands in as a printer of the candidates it is given; the file runs as
        // the completion function itself, as when compinit autoloads it.
        auto shell = "_describe() { print -l -- ${(P)4} }; _files() { print FILES }; words=(veltrane-cli"
            + quoted(typed.words) + "); CURRENT=" + std::to_string(typed.words.size() + 1) + "; source '"
            + path.string() + "' | grep -- '^" + typed.words.back() + "'";
        auto outcome = runProgram("zsh", { "-f", "-c", shell });
        expectOffers(names(outcome.out, ':'), typed);
    }
}

TEST_F(CompletionCommandTest, FishCompletesTheCommandsAndOptionsOfThePathTyped)
{
    auto path = script("fish");
    for (const auto& typed : typedLines) {
        SCOPED_TRACE(quoted(typed.words));
        // The words are joined without quotes here, so an empty last word leaves a trailing space:
        // "veltrane-cli traffic " asks fish for the word after traffic.
        std::string line = "veltrane-cli";
        for (const auto& word : typed.words)
            line += " " + word;
        auto outcome
            = runProgram("fish", { "--no-config", "-c", "source '" + path.string() + "'; complete -C '" + line + "'" });
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        // fish offers options only once a "-" is typed.
        Typed shown = typed;
        // For the empty first row this drops --home and --help from the expected words and leaves
        // the four commands; the rows ending in "--" and "--c" keep their options.
        if (typed.words.back().rfind("-", 0) != 0)
            std::erase_if(shown.offered, [](const std::string& word) { return word.rfind("-", 0) == 0; });
        expectOffers(names(outcome.out, '\t'), shown);
    }
}

TEST_F(CompletionCommandTest, AnUnknownShellIsAUsageError)
{
    auto outcome = runCli({ "completion", "tcsh" });
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.err.rfind("error: ", 0), 0u) << outcome.err;
}
