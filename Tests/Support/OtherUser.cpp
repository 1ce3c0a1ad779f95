/*
 * Answers a question as another user by forking: the child sheds its root rights, runs the probe
 * and reports back through its exit status.
 */
#include "Support/OtherUser.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace veltrane::testsupport {

std::optional<std::string> OtherUser::unavailable()
{
    if (::geteuid() != 0)
        return std::string("another user is played by a child that drops from root; this test runs as uid ")
            + std::to_string(::geteuid());
    return std::nullopt;
}

bool OtherUser::run(const std::function<bool()>& probe)
{
    pid_t child = ::fork();
    if (child < 0)
        return false;
    // Groups and gid go before the uid, as a process that has given up root may not change them.
    // _exit() keeps the child from running the test program's exit handlers.
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0)
            ::_exit(2);
        ::_exit(probe() ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) { }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool OtherUser::canRead(const std::filesystem::path& path)
{
    // Converted before the fork, so the child need not allocate for it.
    std::string text = path.string();
    return run([&] {
        int descriptor = ::open(text.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0)
            return false;
        ::close(descriptor);
        return true;
    });
}

} // namespace veltrane::testsupport
