#include "BuildPaths.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace veltrane {
namespace {

    using testsupport::ProgramRun;
    namespace fs = std::filesystem;

    constexpr const char* unknownDemoCode = "DEMO0000000000000001";

    bool contains(const std::string& text, const std::string& part)
    {
        return text.find(part) != std::string::npos;
    }

    // A scratch folder for one test, removed afterwards.
    class ScratchFolder {
    public:
        ScratchFolder()
        {
            char pattern[] = "/tmp/veltrane-install-XXXXXX";
            _path = mkdtemp(pattern);
        }
        ~ScratchFolder()
        {
            std::error_code ignored;
            fs::remove_all(_path, ignored);
        }
        const fs::path& path() const { return _path; }

    private:
        fs::path _path;
    };

    // Runs a program to its end; the exit status, with its output kept for messages.
    struct Finished {
        int status = -1;
        std::string output;
        std::string errors;
    };
    Finished runToEnd(const fs::path& program, const std::vector<std::string>& arguments,
        const std::vector<std::string>& environment = {})
    {
        ProgramRun run(program, arguments, environment);
        int status = run.wait();
        return { status, run.standardOutput(), run.standardError() };
    }

    // Whether a file another process writes comes to hold `part` (a bounded look, never a measurement).
    bool waitForFileToHold(const fs::path& file, const std::string& part)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            if (contains(ProgramRun::readFile(file), part))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // polling another process's file
        }
        return false;
    }

    // A man page as man reads it (installed compressed, as Debian wants).
    std::string manPage(const fs::path& compressed)
    {
        return runToEnd("/usr/bin/gzip", { "-dc", compressed.string() }).output;
    }

    // The headless app's first screen as a picture, from the given program.
    std::string firstScreen(
        const fs::path& program, const fs::path& folder, const std::vector<std::string>& environment)
    {
        fs::create_directories(folder);
        std::ofstream(folder / "first-screen.txt") << "until-idle\nshot screen\n";
        auto run = runToEnd(program,
            { "--home", (folder / "home").string(), "--headless", "--virtual-clock", "--script",
                (folder / "first-screen.txt").string(), "--shots", (folder / "shots").string() },
            environment);
        EXPECT_EQ(run.status, 0) << run.errors;
        return ProgramRun::readFile(folder / "shots/screen.png");
    }

    // Programs run from an installed tree see no variable that points back at the build.
    std::vector<std::string> cleanEnvironment(const fs::path& scratch)
    {
        return { "VELTRANE_RESOURCES_DIR=", "VELTRANE_HOME=" + (scratch / "home").string(),
            "XDG_DATA_HOME=" + (scratch / "data").string(), "XDG_CONFIG_HOME=" + (scratch / "config").string() };
    }

    class InstallTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            auto installed
                = runToEnd(VELTRANE_CMAKE_COMMAND, { "--install", VELTRANE_BINARY_DIR, "--prefix", prefix().string() });
            ASSERT_EQ(installed.status, 0) << installed.output << installed.errors;
        }
        fs::path prefix() const { return _scratch.path() / "prefix"; }

        ScratchFolder _scratch;
    };

    TEST_F(InstallTest, PutsProgramsResourcesDesktopEntryIconAndManPagesUnderThePrefix)
    {
        for (const char* program : { "veltrane", "veltrane-cli", "veltrane-devserver" }) {
            EXPECT_TRUE(fs::exists(prefix() / "bin" / program)) << program;
            auto page = manPage(prefix() / "share/man/man1" / (std::string(program) + ".1.gz"));
            EXPECT_TRUE(contains(page, ".SH DESCRIPTION")) << program;
            EXPECT_TRUE(contains(page, "\\-\\-help")) << program;
            // Nothing of the machine that made it, and no character help2man could not carry.
            EXPECT_FALSE(contains(page, "???")) << program;
            if (const char* home = std::getenv("HOME")) {
                EXPECT_FALSE(contains(page, home + std::string("/"))) << program;
            }
        }
        EXPECT_TRUE(fs::exists(prefix() / "share/veltrane/Resources/PList.plist"));
        EXPECT_TRUE(fs::exists(prefix() / "share/veltrane/Resources/WizardImages"));
        EXPECT_TRUE(fs::exists(prefix() / "share/pixmaps/veltrane.png"));
        for (const char* script : { "bash-completion/completions/veltrane-cli", "zsh/vendor-completions/_veltrane-cli",
                 "fish/vendor_completions.d/veltrane-cli.fish" })
            EXPECT_TRUE(contains(ProgramRun::readFile(prefix() / "share" / script), "traffic")) << script;
        auto entry = ProgramRun::readFile(prefix() / "share/applications/veltrane.desktop");
        EXPECT_TRUE(contains(entry, "\nMimeType=x-scheme-handler/zefa;\n")) << entry;
        EXPECT_TRUE(contains(entry, "\nExec=" + (prefix() / "bin/veltrane").string() + " %u\n")) << entry;
        EXPECT_TRUE(contains(entry, "\nIcon=veltrane\n")) << entry;
        // The command-line engine's man page lists every command, nested ones with their arguments
        // and options.
        auto engine = manPage(prefix() / "share/man/man1/veltrane-cli.1.gz");
        for (const char* part : { "\"veltrane-cli notifications open [OPTIONS] ID:\"",
                 "\"veltrane-cli settings set [OPTIONS] KEY VALUE:\"", "\"veltrane-cli apn quick [OPTIONS] KIND:\"",
                 "\\-\\-serve", "\"veltrane-cli traffic plan set [OPTIONS] AMOUNT:\"" })
            EXPECT_TRUE(contains(engine, part)) << part;
        EXPECT_TRUE(contains(manPage(prefix() / "share/man/man1/veltrane-devserver.1.gz"), "add\\-news"));
    }

    TEST_F(InstallTest, InstalledProgramsReadTheInstalledResources)
    {
        // The installed "PList" is made to name no server: the installed engine says which file it read.
        std::ofstream(prefix() / "share/veltrane/Resources/PList.plist", std::ios::trunc)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict/></plist>\n";
        auto join = runToEnd(prefix() / "bin/veltrane-cli",
            { "--home", (_scratch.path() / "home").string(), "join", unknownDemoCode, "--no-browser" },
            cleanEnvironment(_scratch.path()));
        EXPECT_EQ(join.status, 1);
        EXPECT_TRUE(contains(join.errors, (prefix() / "share/veltrane/Resources/PList.plist").string())) << join.errors;

        // The installed app draws the same first screen as the built one: its artwork was found.
        ScratchFolder built;
        ScratchFolder installed;
        auto fromBuild = firstScreen(ProgramRun::veltraneProgram(), built.path(), cleanEnvironment(built.path()));
        auto fromInstall = firstScreen(prefix() / "bin/veltrane", installed.path(), cleanEnvironment(installed.path()));
        ASSERT_FALSE(fromBuild.empty());
        EXPECT_TRUE(fromInstall == fromBuild);
    }

    TEST_F(InstallTest, AZefaLinkOpensTheInstalledAppAndReachesTheRunningOne)
    {
        auto environment = cleanEnvironment(_scratch.path());
        environment.push_back("XDG_DATA_DIRS=" + (prefix() / "share").string() + ":/usr/local/share:/usr/share");
        environment.push_back("XDG_CURRENT_DESKTOP=");
        environment.push_back("DE=");
        // xdg-open asks the desktop entries only when it believes a display exists; the second launch
        // hands its address over before it would open any window.
        environment.push_back("DISPLAY=:veltrane-none");
        environment.push_back("BROWSER=false");
        auto chosen
            = runToEnd("/usr/bin/xdg-mime", { "default", "veltrane.desktop", "x-scheme-handler/zefa" }, environment);
        ASSERT_EQ(chosen.status, 0) << chosen.errors;
        auto query = runToEnd("/usr/bin/xdg-mime", { "query", "default", "x-scheme-handler/zefa" }, environment);
        EXPECT_EQ(query.output, "veltrane.desktop\n");

        // A running instance (real clock, so it keeps listening), then a link opened the desktop's way.
        auto script = _scratch.path() / "wait.txt";
        std::ofstream(script) << "wait 60\n";
        ProgramRun running(prefix() / "bin/veltrane",
            { "--home", (_scratch.path() / "home").string(), "--headless", "--script", script.string() }, environment);
        auto socket = _scratch.path() / "home/veltrane.sock";
        for (int i = 0; i < 1500 && !fs::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // waiting for the instance's socket
        ASSERT_TRUE(fs::exists(socket));
        // Nobody listens on port 1: the running app takes the address, and its download then fails.
        auto opened = runToEnd("/usr/bin/xdg-open", { "zefa://127.0.0.1:1?code=XDGOPEN0000000000077" }, environment);
        EXPECT_EQ(opened.status, 0) << opened.output << opened.errors;
        EXPECT_TRUE(contains(opened.output, "handed to the running instance")) << opened.output;
        // The server address stays written whatever the failed download then does with the code.
        EXPECT_TRUE(
            waitForFileToHold(_scratch.path() / "home/Documents/Settings.plist", "<string>http://127.0.0.1:1</string>"))
            << running.standardError();
    }

    // The Debian package, made by CPack from this build and unpacked into a scratch root as dpkg would.
    TEST(PackageTest, TheDebianPackageHoldsEverythingAndItsProgramsRunFromTheUnpackedRoot)
    {
        ScratchFolder scratch;
        auto made = runToEnd(VELTRANE_CPACK_COMMAND,
            { "-G", "DEB", "--config", std::string(VELTRANE_BINARY_DIR) + "/CPackConfig.cmake", "-B",
                (scratch.path() / "out").string() });
        ASSERT_EQ(made.status, 0) << made.output << made.errors;
        auto architecture = runToEnd("/usr/bin/dpkg", { "--print-architecture" }).output;
        architecture.erase(architecture.find_last_not_of('\n') + 1);
        auto package = scratch.path() / "out" / ("veltrane_0.1_" + architecture + ".deb");
        ASSERT_TRUE(fs::exists(package)) << made.output;

        auto depends = runToEnd("/usr/bin/dpkg-deb", { "--field", package.string(), "Depends" }).output;
        EXPECT_TRUE(contains(depends, "fonts-wqy-microhei")) << depends;
        EXPECT_TRUE(contains(depends, "libplist")) << depends; // found by the shared-library scan
        auto listing = runToEnd("/usr/bin/dpkg-deb", { "--contents", package.string() }).output;
        for (const char* path : { "./usr/bin/veltrane", "./usr/bin/veltrane-cli", "./usr/bin/veltrane-devserver",
                 "./usr/share/applications/veltrane.desktop", "./usr/share/pixmaps/veltrane.png",
                 "./usr/share/man/man1/veltrane.1.gz", "./usr/share/veltrane/Resources/PList.plist",
                 "./usr/share/doc/veltrane/copyright", "./usr/share/doc/veltrane/changelog.gz" })
            EXPECT_TRUE(contains(listing, path)) << path;
        // GeoClue is used when it runs; a plain install does not pull it and what it brings.
        EXPECT_EQ(runToEnd("/usr/bin/dpkg-deb", { "--field", package.string(), "Suggests" }).output, "geoclue-2.0\n");
        EXPECT_EQ(runToEnd("/usr/bin/dpkg-deb", { "--field", package.string(), "Recommends" }).output, "\n");
        // What a Debian maintainer checks first: no error or warning from lintian. It judges the
        // programs as shipped, which a sanitized build's are not.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        auto checked = runToEnd("/usr/bin/lintian", { "--tag-display-limit", "0", package.string() });
        EXPECT_EQ(checked.status, 0) << checked.output << checked.errors;
        EXPECT_EQ(checked.output, "");
#endif

        auto root = scratch.path() / "root";
        ASSERT_EQ(runToEnd("/usr/bin/dpkg-deb", { "-x", package.string(), root.string() }).status, 0);
        auto entry = ProgramRun::readFile(root / "usr/share/applications/veltrane.desktop");
        EXPECT_TRUE(contains(entry, "\nExec=/usr/bin/veltrane %u\n")) << entry;
        EXPECT_TRUE(contains(entry, "\nMimeType=x-scheme-handler/zefa;\n")) << entry;
        auto validated = runToEnd(
            "/usr/bin/desktop-file-validate", { (root / "usr/share/applications/veltrane.desktop").string() });
        EXPECT_EQ(validated.status, 0) << validated.output;
        EXPECT_EQ(validated.output, "") << "no hints either";

        auto help = runToEnd(root / "usr/bin/veltrane-cli", { "--help" }, cleanEnvironment(scratch.path()));
        EXPECT_EQ(help.status, 0) << help.errors;
        EXPECT_TRUE(contains(help.output, "notifications")) << help.output;
        ScratchFolder built;
        auto fromBuild = firstScreen(ProgramRun::veltraneProgram(), built.path(), cleanEnvironment(built.path()));
        auto fromPackage = firstScreen(root / "usr/bin/veltrane", scratch.path(), cleanEnvironment(scratch.path()));
        ASSERT_FALSE(fromPackage.empty());
        EXPECT_TRUE(fromPackage == fromBuild);
    }

} // namespace
} // namespace veltrane
