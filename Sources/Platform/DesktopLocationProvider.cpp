/*
 * Shares one GeoClue session among the registered clients: the first to start opens it, and the
 * last to stop closes it. Fixes from the session and those handed in from outside both go through
 * `deliver`.
 */
#include "Platform/DesktopLocationProvider.h"

#include <vector>

namespace veltrane {

DesktopLocationProvider::DesktopLocationProvider(std::string busAddress)
    : _busAddress(std::move(busAddress))
{
}

DesktopLocationProvider::~DesktopLocationProvider()
{
    *_alive = false;
    if (_service)
        _service->stop();
}

void DesktopLocationProvider::start(const void* client, FixHandler onFix)
{
    // A client that starts again replaces its handler and keeps its single entry.
    _clients[client] = std::move(onFix);
    if (_service)
        return;
    _service = std::make_unique<GeoClueLocationSource>(_busAddress);
    // The weak pointer expires with the provider, so a fix that arrives after its destruction does
    // not touch `this`.
    std::weak_ptr<bool> alive = _alive;
    _service->start(-1, 0, [this, alive](const Location& fix) {
        if (alive.lock())
            deliver(fix);
    });
}

void DesktopLocationProvider::stop(const void* client)
{
    _clients.erase(client);
    if (_clients.empty() && _service) {
        _service->stop();
        _service.reset();
    }
}

void DesktopLocationProvider::shutdown()
{
    _clients.clear();
    if (_service) {
        _service->stop();
        _service.reset();
    }
}

void DesktopLocationProvider::deliver(const Location& fix)
{
    if (!GeoClueLocationSource::isPlace(fix))
        return;
    // A client may stop (or another start) while it hears the fix.
    std::vector<FixHandler> handlers;
    // Handlers are copied first because changing the map during the walk could invalidate its
    // iterator. A client removed during the round still hears this fix.
    for (const auto& [client, handler] : _clients)
        handlers.push_back(handler);
    for (const auto& handler : handlers)
        handler(fix);
}

} // namespace veltrane
