#pragma once

#include "Platform/LocationProvider.h"

#include <memory>
#include <optional>

namespace veltrane {

class LocationManager;

// Hears a location manager's updates, on the main thread. Never owned by the manager.
class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void didUpdateToLocation(
        LocationManager& manager, const Location& newLocation, const std::optional<Location>& oldLocation)
        = 0;
};

// Delivers the fixes of the process's location service to its delegate, thinned by a distance
// filter: the first fix always, later ones only once the device has moved that far from the last
// one delivered. Without a location service there are no updates at all.
class LocationManager : public std::enable_shared_from_this<LocationManager> {
public:
    static constexpr double accuracyBest = -1;
    static constexpr double distanceFilterNone = -1;

    LocationManager() = default;
    ~LocationManager();
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    double desiredAccuracy() const { return _desiredAccuracy; }
    void setDesiredAccuracy(double metres) { _desiredAccuracy = metres; }
    double distanceFilter() const { return _distanceFilter; }
    void setDistanceFilter(double metres) { _distanceFilter = metres; }
    void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) { _delegate = std::move(delegate); }

    void startUpdatingLocation();
    void stopUpdatingLocation();
    // The last fix delivered to the delegate.
    const std::optional<Location>& location() const { return _location; }

    // The process's location service (the platform installs it at start-up); nothing: no updates.
    static void setSharedProvider(std::shared_ptr<LocationProvider> provider);
    static std::shared_ptr<LocationProvider> sharedProvider();

    // Metres between two fixes on a spherical Earth.
    static double distanceBetween(const Location& from, const Location& to);

private:
    void receive(const Location& fix);

    double _desiredAccuracy = accuracyBest;
    double _distanceFilter = distanceFilterNone;
    std::weak_ptr<LocationManagerDelegate> _delegate;
    std::shared_ptr<LocationProvider> _provider;
    std::optional<Location> _location;
};

} // namespace veltrane
