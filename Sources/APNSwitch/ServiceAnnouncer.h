#pragma once

#include <string>

struct AvahiThreadedPoll;
struct AvahiClient;
struct AvahiEntryGroup;

namespace veltrane {

// Announces one HTTP service over DNS-SD through the Avahi daemon. Without a daemon (or a system
// bus) the announcement is logged and skipped; the service works the same either way.
class ServiceAnnouncer {
public:
    ServiceAnnouncer() = default;
    ~ServiceAnnouncer();
    ServiceAnnouncer(const ServiceAnnouncer&) = delete;
    ServiceAnnouncer& operator=(const ServiceAnnouncer&) = delete;

    // `serviceType` in the platform's form ("_http._tcp."); returns whether the daemon took it.
    bool announce(const std::string& name, const std::string& serviceType, int port);

private:
    static void clientChanged(AvahiClient* client, int state, void* announcer);
    void addService(AvahiClient* client);

    AvahiThreadedPoll* _poll = nullptr;
    AvahiClient* _client = nullptr;
    AvahiEntryGroup* _group = nullptr;
    std::string _name;
    std::string _type;
    int _port = 0;
};

} // namespace veltrane
