#include "Platform/SystemUrlOpener.h"

#include "Platform/Log.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>
#include <thread>

extern char** environ;

namespace veltrane {

bool SystemUrlOpener::isAllowedScheme(std::string_view url)
{
    auto colon = url.find(':');
    if (colon == std::string_view::npos)
        return false;
    std::string scheme(url.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    static constexpr std::array allowed { "http", "https", "itms-services", "tel", "sms", "mailto" };
    return std::find(allowed.begin(), allowed.end(), scheme) != allowed.end();
}

bool SystemUrlOpener::open(const std::string& url)
{
    if (!isAllowedScheme(url)) {
        Log::warning("refused to open an address with an unsupported scheme: " + url);
        return false;
    }
    // "--" would be read as an address by xdg-open, so the address goes alone; it starts with a
    // scheme letter, never with "-".
    std::string program = "xdg-open";
    std::array<char*, 3> arguments { program.data(), const_cast<char*>(url.c_str()), nullptr };
    pid_t child = 0;
    if (::posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments.data(), environ) != 0) {
        Log::warning("could not start xdg-open for " + url);
        return false;
    }
    // Reap the opener in the background so it leaves no zombie.
    std::thread([child] {
        int status = 0;
        ::waitpid(child, &status, 0);
    }).detach();
    return true;
}

} // namespace veltrane
