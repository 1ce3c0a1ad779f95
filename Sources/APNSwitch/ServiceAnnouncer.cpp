/*
 * Registers a service with the Avahi daemon from a background poll thread. announce() stores the
 * details and starts the thread; once the client reports that it is running, the callback hands
 * over to addService(), which publishes them. The destructor undoes this, and one lock keeps setup
 * and teardown apart across objects.
 */
#include "APNSwitch/ServiceAnnouncer.h"

#include "Platform/Log.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>

#include <mutex>

namespace veltrane {

namespace {
    // Every server announces from its own thread; the D-Bus client library is set up and torn down
    // one announcement at a time.
    std::mutex announcementLock;
} // namespace

ServiceAnnouncer::~ServiceAnnouncer()
{
    std::lock_guard guard(announcementLock);
    // Stopping joins the poll thread, so no callback can touch this object while the client is
    // freed.
    if (_poll)
        avahi_threaded_poll_stop(_poll);
    if (_client)
        avahi_client_free(_client); // frees the entry group too
    // Freed after the client, whose watches and timeouts live in this poll.
    if (_poll)
        avahi_threaded_poll_free(_poll);
}

bool ServiceAnnouncer::announce(const std::string& name, const std::string& serviceType, int port)
{
    std::lock_guard guard(announcementLock);
    // Kept in members because addService() reads them later, from the callback.
    _name = name;
    // Avahi takes the type without the trailing dot of the fully qualified form.
    _type = serviceType.ends_with('.') ? serviceType.substr(0, serviceType.size() - 1) : serviceType;
    _port = port;
    _poll = avahi_threaded_poll_new();
    if (!_poll) {
        Log::info("DNS-SD announcement skipped: no Avahi poll");
        return false;
    }
    int error = 0;
    _client = avahi_client_new(
        avahi_threaded_poll_get(_poll), AVAHI_CLIENT_IGNORE_USER_CONFIG,
        [](AvahiClient* client, AvahiClientState state, void* self) { clientChanged(client, state, self); }, this,
        &error);
    if (!_client) {
        Log::info(std::string("DNS-SD announcement skipped: ") + avahi_strerror(error));
        return false;
    }
    avahi_threaded_poll_start(_poll);
    // True means the client was created; registration comes later and its failure is just logged.
    return true;
}

void ServiceAnnouncer::clientChanged(AvahiClient* client, int state, void* announcer)
{
    if (state == AVAHI_CLIENT_S_RUNNING)
        static_cast<ServiceAnnouncer*>(announcer)->addService(client);
}

void ServiceAnnouncer::addService(AvahiClient* client)
{
    // The running state can be reported again, for instance after a daemon restart.
    if (_group)
        return;
    _group = avahi_entry_group_new(client, nullptr, nullptr);
    if (!_group)
        return;
    int result = avahi_entry_group_add_service(_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
        _name.c_str(), _type.c_str(), nullptr, nullptr, static_cast<uint16_t>(_port), nullptr);
    if (result >= 0)
        result = avahi_entry_group_commit(_group);
    if (result < 0)
        Log::info(std::string("DNS-SD announcement failed: ") + avahi_strerror(result));
}

} // namespace veltrane
