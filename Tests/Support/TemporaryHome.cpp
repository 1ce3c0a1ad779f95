/*
 * Makes a uniquely named directory the sandbox home and deletes it with its contents on
 * destruction.
 */
#include "Support/TemporaryHome.h"

#include "Platform/Sandbox.h"

#include <cstdlib>
#include <string>

namespace veltrane::testsupport {

TemporaryHome::TemporaryHome()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "veltrane-test-XXXXXX").string();
    // mkdtemp() fills in the X's in place, so pattern then holds the real path.
    if (!::mkdtemp(pattern.data()))
        std::abort();
    _path = pattern;
    Sandbox::setHome(_path);
}

TemporaryHome::~TemporaryHome()
{
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

} // namespace veltrane::testsupport
