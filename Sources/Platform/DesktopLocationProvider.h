#pragma once

#include "Platform/GeoClueLocationSource.h"
#include "Platform/LocationProvider.h"

#include <map>
#include <memory>
#include <string>

namespace veltrane {

// The process's location service on a desktop: the fixes of the GeoClue2 service (asked for while
// any client listens, at the best accuracy; each manager applies its own distance filter) and fixes
// handed in by `deliver` (the headless host's `location LAT LON`). Main thread only.
class DesktopLocationProvider final : public LocationProvider {
public:
    // An empty address: the system bus (see GeoClueLocationSource).
    explicit DesktopLocationProvider(std::string busAddress = {});
    ~DesktopLocationProvider() override;

    void start(const void* client, FixHandler onFix) override;
    void stop(const void* client) override;

    // Ends the service session before the process exits (its thread must not outlive the run loop).
    void shutdown();
    // A fix for every client listening now; one that names no place is dropped.
    void deliver(const Location& fix);
    std::size_t clientCount() const { return _clients.size(); }
    // The service session while clients listen (for tests), or null.
    const GeoClueLocationSource* service() const { return _service.get(); }

private:
    std::string _busAddress;
    std::map<const void*, FixHandler> _clients;
    std::unique_ptr<GeoClueLocationSource> _service;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace veltrane
