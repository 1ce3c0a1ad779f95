/*
 * Passes fixes from the process-wide provider to the delegate, dropping those too close to the
 * last one delivered. Starting subscribes with the manager's own address as the key, and stopping,
 * which the destructor also does, unsubscribes with that key. Starting relies on weak_from_this(),
 * so a shared_ptr must already own the manager.
 */
#include "Platform/LocationManager.h"

#include <cmath>
#include <mutex>

namespace veltrane {

namespace {

    std::mutex providerLock;
    std::shared_ptr<LocationProvider>& installedProvider()
    {
        static std::shared_ptr<LocationProvider> provider;
        return provider;
    }

    constexpr double earthRadiusMetres = 6371000;
    constexpr double pi = 3.14159265358979323846;

    double radians(double degrees)
    {
        return degrees * pi / 180;
    }

} // namespace

LocationManager::~LocationManager()
{
    stopUpdatingLocation();
}

// A manager that has already started keeps the provider it took, so a replacement reaches it only
// after a stop and a new start.
void LocationManager::setSharedProvider(std::shared_ptr<LocationProvider> provider)
{
    std::lock_guard guard(providerLock);
    installedProvider() = std::move(provider);
}

std::shared_ptr<LocationProvider> LocationManager::sharedProvider()
{
    std::lock_guard guard(providerLock);
    return installedProvider();
}

void LocationManager::startUpdatingLocation()
{
    if (_provider)
        return;
    _provider = sharedProvider();
    if (!_provider)
        return;
    // The provider may outlive this manager by a fix in flight: hold it weakly (a manager is made
    // with std::make_shared).
    std::weak_ptr<LocationManager> weak = weak_from_this();
    _provider->start(this, [weak](const Location& fix) {
        if (auto self = weak.lock())
            self->receive(fix);
    });
}

void LocationManager::stopUpdatingLocation()
{
    // Moving the pointer out leaves _provider null, so a second stop does nothing and a later
    // start subscribes again.
    if (auto provider = std::move(_provider))
        provider->stop(this);
}

void LocationManager::receive(const Location& fix)
{
    // The distance runs from the last fix delivered, not the last received, so slow drift adds up:
    // with a filter of 100, a fix 60 metres from the first is dropped and one at 120 is delivered.
    if (_location && _distanceFilter > 0 && distanceBetween(*_location, fix) < _distanceFilter)
        return;
    auto old = _location;
    _location = fix;
    if (auto delegate = _delegate.lock())
        delegate->didUpdateToLocation(*this, fix, old);
}

// Haversine formula: one degree of latitude comes to about 111,195 metres.
double LocationManager::distanceBetween(const Location& from, const Location& to)
{
    double dLatitude = radians(to.latitude - from.latitude);
    double dLongitude = radians(to.longitude - from.longitude);
    double a = std::sin(dLatitude / 2) * std::sin(dLatitude / 2)
        + std::cos(radians(from.latitude)) * std::cos(radians(to.latitude)) * std::sin(dLongitude / 2)
            * std::sin(dLongitude / 2);
    return 2 * earthRadiusMetres * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

} // namespace veltrane
