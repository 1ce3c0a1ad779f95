/*
 * Feeds script text to the parser and checks the commands or the error that come out. Each line
 * becomes one command with a kind, numbers or text, and its line number, while blank lines and
 * comments give none. The result is either all commands or one error that names the line, so the
 * tests look at the error before they read the commands. The last test reads the tour scripts in
 * the source tree from disk, which ties the parser to the files it has to serve.
 */
#include "BuildPaths.h"
#include "Render/HostScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace veltrane {
namespace {

    using render::HostScript;
    using Kind = render::ScriptCommand::Kind;

    TEST(HostScriptTest, ReadsEveryCommand)
    {
        auto parsed = HostScript::parse("# a tour\n"
                                        "tap 160 240\n"
                                        "drag 10 400 10 100 0.5\n"
                                        "type 你好 world\n"
                                        "key return\n"
                                        "\n"
                                        "wait 1.5\n"
                                        "until-idle\n"
                                        "shot home\n"
                                        "dump home-tree\n"
                                        "open zefa://host:8080?code=1\n"
                                        "push\n"
                                        "push 关于年终考核的通知\n"
                                        "background\n"
                                        "  foreground  \n"
                                        "location 39.9042 -116.4074\n");
        // The streamed message is evaluated only when the assertion fails, so the empty optional
        // is not read on success.
        ASSERT_FALSE(parsed.error) << *parsed.error;
        ASSERT_EQ(parsed.commands.size(), 14u);
        EXPECT_EQ(parsed.commands[0].kind, Kind::Tap);
        EXPECT_EQ(parsed.commands[0].numbers, (std::vector<double> { 160, 240 }));
        EXPECT_EQ(parsed.commands[0].line, 2);
        EXPECT_EQ(parsed.commands[1].numbers, (std::vector<double> { 10, 400, 10, 100, 0.5 }));
        // The text runs to the end of the line, so the space inside it belongs to it and does not
        // start another argument.
        EXPECT_EQ(parsed.commands[2].text, "你好 world");
        EXPECT_EQ(parsed.commands[3].text, "return");
        EXPECT_EQ(parsed.commands[4].numbers, (std::vector<double> { 1.5 }));
        EXPECT_EQ(parsed.commands[4].line, 7);
        EXPECT_EQ(parsed.commands[6].text, "home");
        EXPECT_EQ(parsed.commands[8].text, "zefa://host:8080?code=1");
        EXPECT_EQ(parsed.commands[9].kind, Kind::Push);
        // A push may stand without text, unlike "dump", which is an error without its argument.
        EXPECT_EQ(parsed.commands[9].text, "");
        EXPECT_EQ(parsed.commands[10].text, "关于年终考核的通知");
        // This line has spaces before and after the word, and both are ignored.
        EXPECT_EQ(parsed.commands[12].kind, Kind::Foreground);
        EXPECT_EQ(parsed.commands[13].kind, Kind::Location);
        EXPECT_EQ(parsed.commands[13].numbers, (std::vector<double> { 39.9042, -116.4074 }));
    }

    TEST(HostScriptTest, StopsAtTheFirstBadLineNamingIt)
    {
        struct Case {
            const char* script;
            const char* error;
        };
        const Case cases[] = {
            { "tap 1 2\ntapp 3 4\n", "line 2: unknown command \"tapp\"" },
            { "tap 1\n", "line 1: \"tap\" needs 2 numbers" },
            { "tap 1 two\n", "line 1: \"tap\" needs 2 numbers" },
            { "tap 1 2 3\n", "line 1: unexpected \"3\" after \"tap\"" },
            { "wait\n", "line 1: \"wait\" needs 1 number" },
            { "wait -1\n", "line 1: a duration cannot be negative" },
            { "wait nan\n", "line 1: \"wait\" needs 1 number" },
            { "key escape\n", "line 1: unknown key \"escape\" (return or backspace)" },
            { "shot ../outside\n", "line 1: \"../outside\" is not a plain file name" },
            { "\n\n# fine\ndump\n", "line 4: \"dump\" needs an argument" },
            { "location 39.9\n", "line 1: \"location\" needs 2 numbers" },
            { "location 91 0\n", "line 1: a location is a latitude from -90 to 90 and a longitude from -180 to 180" },
            { "location 0 -180.5\n",
                "line 1: a location is a latitude from -90 to 90 and a longitude from -180 to 180" },
        };
        for (const auto& c : cases) {
            auto parsed = HostScript::parse(c.script);
            ASSERT_TRUE(parsed.error) << c.script;
            EXPECT_EQ(*parsed.error, c.error);
            EXPECT_TRUE(parsed.commands.empty());
        }
    }

    TEST(HostScriptTest, EveryTourOfTheScreenshotsReads)
    {
        int tours = 0;
        // The iterator throws when the directory does not exist, which fails the test instead of
        // passing it with nothing read.
        for (const auto& entry :
            std::filesystem::directory_iterator(std::string(VELTRANE_SOURCE_DIR) + "/Tools/tour")) {
            if (entry.path().extension() != ".txt")
                continue;
            ++tours;
            std::ifstream input(entry.path());
            ASSERT_TRUE(input) << entry.path();
            std::ostringstream text;
            text << input.rdbuf();
            auto parsed = HostScript::parse(text.str());
            ASSERT_FALSE(parsed.error) << entry.path() << ": " << *parsed.error;
            // A tour that takes no picture would parse and still be of no use, so at least one
            // shot is required.
            EXPECT_TRUE(std::any_of(parsed.commands.begin(), parsed.commands.end(),
                [](const render::ScriptCommand& command) { return command.kind == Kind::Shot; }))
                << entry.path();
        }
        // Without this count, a directory with no text files would pass, since the loop would
        // check nothing.
        EXPECT_GT(tours, 0);
    }

} // namespace
} // namespace veltrane
