#pragma once

#include <filesystem>
#include <string>

namespace veltrane::devserver {

// The HTTPS listener's certificate: made once at first start (EC P-256, ten years, for localhost
// and 127.0.0.1) and kept in the data directory; the key file is readable by its owner only.
class SelfSignedCertificate {
public:
    static std::filesystem::path certificatePath(const std::filesystem::path& dataDirectory);
    static std::filesystem::path keyPath(const std::filesystem::path& dataDirectory);
    // True when both files exist or were made; the reason in *error otherwise.
    static bool ensure(const std::filesystem::path& dataDirectory, std::string* error);
};

} // namespace veltrane::devserver
