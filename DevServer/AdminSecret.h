#pragma once

#include <httplib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace veltrane::devserver {

// The secret that opens the /devserver/… routes (the request log shows every device's identifier,
// activation code and push token; a notice posted there reaches every device). It is given with
// --admin-token, or else kept owner-only in the data folder as "admin-token", made once at random.
// A request presents it as "Authorization: Bearer SECRET" or as the query value "admin".
class AdminSecret {
public:
    // The secret to use; nothing, with the reason, when none could be read or kept.
    static std::optional<std::string> ensure(
        const std::filesystem::path& dataDirectory, const std::string& given, std::string* error);
    static bool isPresented(const httplib::Request& request, const std::string& secret);
    static std::filesystem::path path(const std::filesystem::path& dataDirectory);

    static constexpr const char* queryName = "admin";
};

} // namespace veltrane::devserver
