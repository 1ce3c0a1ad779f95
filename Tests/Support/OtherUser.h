#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace veltrane::testsupport {

// Another local user (uid and gid 65534), played by a forked child that drops to that user before it
// runs a probe. Only a test that runs as root can become someone else.
class OtherUser {
public:
    // Why the probes cannot run here; nothing when they can.
    static std::optional<std::string> unavailable();

    // Runs `probe` in a child as the other user and answers what it answered (false if the child
    // could not become that user or did not end normally). The probe keeps to plain system calls.
    static bool run(const std::function<bool()>& probe);

    // Whether the other user can open `path` for reading.
    static bool canRead(const std::filesystem::path& path);

    static constexpr unsigned id = 65534;
};

} // namespace veltrane::testsupport
