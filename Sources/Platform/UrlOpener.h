#pragma once

#include <memory>
#include <string>

namespace veltrane {

// Hands an address to the desktop (browser, dialler, mail). The process has one current opener;
// tests and `--no-browser` install their own.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Whether the address was handed on.
    virtual bool open(const std::string& url) = 0;

    static std::shared_ptr<UrlOpener> shared();
    static void setShared(std::shared_ptr<UrlOpener> opener);
};

} // namespace veltrane
