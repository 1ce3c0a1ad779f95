#pragma once

#include <functional>

namespace veltrane {

// A position in degrees (WGS 84).
struct Location {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const Location&) const = default;
};

// Where fixes come from: the platform's location service, or a source fed by hand. Each client
// (a location manager) subscribes with its own key; fixes reach `onFix` on the main thread.
class LocationProvider {
public:
    using FixHandler = std::function<void(const Location& fix)>;

    virtual ~LocationProvider() = default;
    virtual void start(const void* client, FixHandler onFix) = 0;
    virtual void stop(const void* client) = 0;
};

} // namespace veltrane
