// Property lists exchanged with another implementation: Python's plistlib writes files that we
// read, and reads the files we write.
#include "Platform/PlistValue.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <ctime>
#include <fstream>

// POSIX leaves it to the program to declare this variable; it is handed to the child so that
// Python runs in the test's own environment.
extern char** environ;

namespace veltrane::testsupport {
namespace {

    // Both sides hold the same values; dates as 1970-based seconds.
    constexpr const char* script = R"PY(
import datetime, plistlib, sys
folder = sys.argv[1]
epoch = datetime.datetime(1970, 1, 1)
def date(seconds):
    return epoch + datetime.timedelta(seconds=seconds)
values = {
    "early": date(-3187202988),          # 1869-01-01T01:50:12Z
    "late": date(7202930399.123),        # 2198-04-02T05:59:59.123Z
    "future": date(4102444800),          # 2100-01-01
    "big": 2**64 - 1,
    "negative": -2**63,
    "text": "中文 & <tags>",
}
for name, form in (("python.xml", plistlib.FMT_XML), ("python.bin", plistlib.FMT_BINARY)):
    with open(f"{folder}/{name}", "wb") as out:
        plistlib.dump(values, out, fmt=form)
failures = []
for name in ("ours.xml", "ours.bin"):
    with open(f"{folder}/{name}", "rb") as file:
        read = plistlib.load(file)
    for key, expected in values.items():
        got = read.get(key)
        if isinstance(expected, datetime.datetime):
            slack = 0.0005 if name.endswith(".bin") else 1
            if got is None or abs((got - expected).total_seconds()) >= slack:
                failures.append(f"{name} {key}: {got!r} != {expected!r}")
        elif got != expected:
            failures.append(f"{name} {key}: {got!r} != {expected!r}")
print("\n".join(failures), file=sys.stderr)
sys.exit(1 if failures else 0)
)PY";

    // Returns the child's exit code, or -1 if it could not be started or was ended by a signal.
    // The script exits with 0 when all values match and with 1 after printing the differences, so
    // anything but 0 is a failure.
    int runPython(const std::filesystem::path& scriptPath, const std::filesystem::path& folder)
    {
        // The argument list takes pointers to writable characters, so the texts are held in local
        // strings that outlive the spawn call.
        std::string program = "python3", scriptText = scriptPath.string(), folderText = folder.string();
        // The closing null marks the end of the list for the new process.
        char* argv[] = { program.data(), scriptText.data(), folderText.data(), nullptr };
        pid_t pid = 0;
        // Looks for python3 along PATH. The two null arguments mean no file actions and default
        // attributes, so the child shares our standard error, where the script prints what
        // differs.
        if (::posix_spawnp(&pid, "python3", nullptr, nullptr, argv, environ) != 0)
            return -1;
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The exit code has a meaning only after a normal exit, so that is asked first.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TEST(PlistInterop, PythonPlistlibAndWeReadEachOthersFiles)
    {
        TemporaryHome home;
        // Must match the script's values key for key. The lowest 64-bit number is written as a
        // subtraction because 9223372036854775808 does not fit a long long before the minus sign
        // is applied.
        PlistValue ours(PlistDictionary {
            { "early", PlistDate { -3187202988.0 } },
            { "late", PlistDate { 7202930399.123 } },
            { "future", PlistDate { 4102444800.0 } },
            { "big", 18446744073709551615ull },
            { "negative", static_cast<long long>(-9223372036854775807ll - 1) },
            { "text", "中文 & <tags>" },
        });
        // Our files have to be in place before the script runs, because the same run both writes
        // its files and reads ours.
        ASSERT_TRUE(ours.writeFile(home.path() / "ours.xml", PlistValue::Format::Xml));
        ASSERT_TRUE(ours.writeFile(home.path() / "ours.bin", PlistValue::Format::Binary));
        std::ofstream(home.path() / "check.py") << script;
        // Returns only after Python has ended, so python.xml and python.bin are complete when they
        // are read below.
        ASSERT_EQ(runPython(home.path() / "check.py", home.path()), 0)
            << "plistlib read our files differently (see stderr)";

        for (const char* name : { "python.xml", "python.bin" }) {
            // Names the file in each failure, since both go through the same checks.
            SCOPED_TRACE(name);
            auto read = PlistValue::readFile(home.path() / name);
            ASSERT_TRUE(read);
            bool binary = std::string(name).ends_with(".bin");
            for (const char* key : { "early", "late", "future" }) {
                // For the XML file the expected second is rounded down: 7202930399.123 becomes
                // 7202930399. The small tolerance absorbs rounding when dates are moved between
                // epochs.
                double expected = ours.get(key)->date().secondsSince1970;
                // plistlib's XML dates are whole seconds.
                EXPECT_NEAR(read->get(key)->date().secondsSince1970, binary ? expected : std::floor(expected), 0.0005)
                    << key;
            }
            // Compared as text because a double could not tell this number from its neighbours.
            EXPECT_EQ(read->get("big")->text(), "18446744073709551615");
            EXPECT_EQ(read->get("negative")->text(), "-9223372036854775808");
            EXPECT_EQ(read->get("text")->string(), "中文 & <tags>");
        }
    }

} // namespace
} // namespace veltrane::testsupport
