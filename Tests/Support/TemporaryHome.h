#pragma once

#include <filesystem>

namespace veltrane::testsupport {

// A fresh sandbox home for one test; removed afterwards. Installs itself as the Sandbox home.
class TemporaryHome {
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const std::filesystem::path& path() const { return _path; }
    std::filesystem::path documents() const { return _path / "Documents"; }

private:
    std::filesystem::path _path;
};

} // namespace veltrane::testsupport
