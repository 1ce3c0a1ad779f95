#pragma once

#include <gio/gio.h>

#include <string>

namespace veltrane::testsupport {

// A private bus daemon for one test (dbus-daemon from the system's package).
class PrivateBus {
public:
    PrivateBus()
    {
        _bus = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(_bus);
    }
    ~PrivateBus()
    {
        g_test_dbus_down(_bus);
        g_object_unref(_bus);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    std::string address() const { return g_test_dbus_get_bus_address(_bus); }

private:
    GTestDBus* _bus = nullptr;
};

} // namespace veltrane::testsupport
