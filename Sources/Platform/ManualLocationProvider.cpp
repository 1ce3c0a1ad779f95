#include "Platform/ManualLocationProvider.h"

#include <vector>

namespace veltrane {

void ManualLocationProvider::start(const void* client, FixHandler onFix)
{
    _clients[client] = std::move(onFix);
}

void ManualLocationProvider::stop(const void* client)
{
    _clients.erase(client);
}

void ManualLocationProvider::deliver(const Location& fix)
{
    // A client may stop (or a new one start) while it hears the fix.
    std::vector<FixHandler> handlers;
    for (const auto& [client, handler] : _clients)
        handlers.push_back(handler);
    for (const auto& handler : handlers)
        handler(fix);
}

} // namespace veltrane
