#pragma once

#include <string>

namespace veltrane {

// A failure handed back as a value. Errors the system makes itself have the empty domain and
// code 0; transport errors carry the HTTP client's domain and code, the client's own sentence as
// the description that screens show, and the library's text as the detail (for logs only).
struct Error {
    std::string domain;
    long code = 0;
    std::string description;
    std::string detail = {};

    static Error system(std::string description) { return Error { "", 0, std::move(description) }; }
    bool operator==(const Error&) const = default;
};

} // namespace veltrane
