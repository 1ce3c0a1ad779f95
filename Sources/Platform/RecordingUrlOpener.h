#pragma once

#include "Platform/UrlOpener.h"

#include <mutex>
#include <string>
#include <vector>

namespace veltrane {

// Remembers the addresses it was asked to open instead of opening them (tests, --no-browser).
class RecordingUrlOpener final : public UrlOpener {
public:
    bool open(const std::string& url) override
    {
        std::lock_guard guard(_lock);
        _opened.push_back(url);
        return true;
    }
    std::vector<std::string> opened() const
    {
        std::lock_guard guard(_lock);
        return _opened;
    }

private:
    mutable std::mutex _lock;
    std::vector<std::string> _opened;
};

} // namespace veltrane
