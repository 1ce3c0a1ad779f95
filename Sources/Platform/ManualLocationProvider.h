#pragma once

#include "Platform/LocationProvider.h"

#include <map>

namespace veltrane {

// A location source fed by hand, for tests and scripted runs: each fix handed to deliver() goes to
// every client started at that moment, in the caller's thread (the main thread).
class ManualLocationProvider final : public LocationProvider {
public:
    void start(const void* client, FixHandler onFix) override;
    void stop(const void* client) override;

    void deliver(const Location& fix);
    std::size_t clientCount() const { return _clients.size(); }

private:
    std::map<const void*, FixHandler> _clients;
};

} // namespace veltrane
