/*
 * Tests the location path from a GeoClue service on a private bus, through GeoClueLocationSource
 * or DesktopLocationProvider, to callbacks and manager delegates on the main loop. The fake
 * service runs a GLib loop on its own thread and shares its state with the test thread under one
 * lock. A test waits until the client has called Start, then announces a fix; the signal carries
 * just an object path, and the coordinates are read back from that object as properties. Further
 * tests cover an absent service or bus and the mapping from accuracy in metres to a level.
 */
#include "Platform/DesktopLocationProvider.h"
#include "Platform/GeoClueLocationSource.h"
#include "Platform/LocationManager.h"
#include "Platform/RunLoop.h"

#include "Support/MainLoopWait.h"
#include "Support/PrivateBus.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <thread>

using namespace veltrane;
using testsupport::PrivateBus;

namespace {

// The order of the interfaces matters: publish picks them by position, 0 for the manager, 1 for
// the client and 2 for a location.
constexpr const char* fakeInterfaces = R"(
<node>
  <interface name="org.freedesktop.GeoClue2.Manager">
    <method name="GetClient"><arg name="client" type="o" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.GeoClue2.Client">
    <method name="Start"/>
    <method name="Stop"/>
    <property name="DesktopId" type="s" access="readwrite"/>
    <property name="DistanceThreshold" type="u" access="readwrite"/>
    <property name="RequestedAccuracyLevel" type="u" access="readwrite"/>
    <signal name="LocationUpdated"><arg name="old" type="o"/><arg name="new" type="o"/></signal>
  </interface>
  <interface name="org.freedesktop.GeoClue2.Location">
    <property name="Latitude" type="d" access="read"/>
    <property name="Longitude" type="d" access="read"/>
    <property name="Accuracy" type="d" access="read"/>
  </interface>
</node>)";

// GetClient hands out this path, the client object is registered at it and LocationUpdated is
// emitted from it, so the three have to agree.
constexpr const char* clientPath = "/org/freedesktop/GeoClue2/Client/1";

// A location service of the test's own on a private bus, speaking the desktop service's interface:
// it records what the client asked for and announces the fixes the test gives it.
class FakeLocationService {
public:
    // Returns once the thread has finished publish, so a client created afterwards finds the
    // objects and the name in place, and the test thread can use _bus.
    explicit FakeLocationService(const std::string& address)
    {
        _context = g_main_context_new();
        _loop = g_main_loop_new(_context, FALSE);
        std::promise<void> ready;
        auto registered = ready.get_future();
        _thread = std::thread([this, address, &ready] {
            // GDBus delivers calls to an object in the context that was the thread's default when
            // the object was registered. This push must therefore come before publish, or the
            // handlers would wait on a context this loop does not run.
            g_main_context_push_thread_default(_context);
            publish(address);
            ready.set_value();
            g_main_loop_run(_loop);
            g_main_context_pop_thread_default(_context);
        });
        registered.wait();
    }
    ~FakeLocationService()
    {
        // The quit is sent as a source on the loop's own context, so it is dispatched once the
        // loop is running. A direct g_main_loop_quit that came before g_main_loop_run would be
        // lost, and the join would then hang.
        GSource* quit = g_idle_source_new();
        g_source_set_callback(
            quit,
            [](gpointer loop) {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            _loop, nullptr);
        g_source_attach(quit, _context);
        // The context holds its own reference after the attach, so this one can be dropped.
        g_source_unref(quit);
        // The handlers use the connection, the properties and the lock from this thread, so it has
        // to end before anything below is released.
        _thread.join();
        g_dbus_connection_close_sync(_bus, nullptr, nullptr);
        g_object_unref(_bus);
        g_dbus_node_info_unref(_interfaces);
        for (auto& [name, value] : _properties)
            g_variant_unref(value);
        g_main_loop_unref(_loop);
        g_main_context_unref(_context);
    }

    bool waitUntilStarted()
    {
        std::unique_lock guard(_lock);
        // Gives up with false after 20 seconds. A Stop call clears the flag again, so this tells
        // whether the client is started now, not whether it ever was.
        return _changed.wait_for(guard, std::chrono::seconds(20), [this] { return _started; });
    }
    // Puts a fix at Location/N and tells the client it moved there.
    void announce(int index, double latitude, double longitude)
    {
        {
            // The fix is stored before the signal goes out, because the client may read the
            // coordinates as soon as it hears of the new path. The lock is released first, since
            // onGet needs it to answer.
            std::lock_guard guard(_lock);
            _fixes[index] = { latitude, longitude };
        }
        std::string path = locationPath(index);
        // With no destination named the signal is broadcast. "/" stands in the place of the old
        // location, and the second path names the object to read.
        g_dbus_connection_emit_signal(_bus, nullptr, clientPath, "org.freedesktop.GeoClue2.Client", "LocationUpdated",
            g_variant_new("(oo)", "/", path.c_str()), nullptr);
    }
    unsigned unsignedProperty(const std::string& name)
    {
        std::lock_guard guard(_lock);
        auto found = _properties.find(name);
        // A property the client has not set reads as 0, the same as one set to 0.
        return found == _properties.end() ? 0 : g_variant_get_uint32(found->second);
    }
    std::string desktopId()
    {
        std::lock_guard guard(_lock);
        auto found = _properties.find("DesktopId");
        return found == _properties.end() ? "" : g_variant_get_string(found->second, nullptr);
    }

private:
    static std::string locationPath(int index)
    {
        // Index 2 gives "/org/freedesktop/GeoClue2/Client/1/Location/2"; onGet takes the number
        // back off the end.
        return std::string(clientPath) + "/Location/" + std::to_string(index);
    }

    void publish(const std::string& address)
    {
        // The message bus flag makes GDBus send the Hello call that a bus expects before anything
        // else, and gives the connection its unique name.
        _bus = g_dbus_connection_new_for_address_sync(address.c_str(),
            static_cast<GDBusConnectionFlags>(
                G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        _interfaces = g_dbus_node_info_new_for_xml(fakeInterfaces, nullptr);
        static const GDBusInterfaceVTable table = { onCall, onGet, onSet, {} };
        g_dbus_connection_register_object(
            _bus, "/org/freedesktop/GeoClue2/Manager", _interfaces->interfaces[0], &table, this, nullptr, nullptr);
        g_dbus_connection_register_object(_bus, clientPath, _interfaces->interfaces[1], &table, this, nullptr, nullptr);
        // Three location objects exist, so announce can be used with the indexes 1 to 3.
        for (int index = 1; index <= 3; ++index)
            g_dbus_connection_register_object(
                _bus, locationPath(index).c_str(), _interfaces->interfaces[2], &table, this, nullptr, nullptr);
        // The name is requested last: a client that finds it on the bus will also find the objects
        // registered above.
        GVariant* reply = g_dbus_connection_call_sync(_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", "org.freedesktop.GeoClue2", 0u), nullptr,
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (reply)
            g_variant_unref(reply);
    }

    static void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
        GDBusMethodInvocation* invocation, gpointer self)
    {
        auto* fake = static_cast<FakeLocationService*>(self);
        // Each caller is given the same client object, so this fake suits one client at a time.
        if (g_strcmp0(method, "GetClient") == 0)
            return g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", clientPath));
        {
            std::lock_guard guard(fake->_lock);
            // GetClient has already returned, so of the declared methods Start and Stop remain:
            // Start sets the flag and Stop clears it.
            fake->_started = g_strcmp0(method, "Start") == 0;
        }
        fake->_changed.notify_all();
        // A null value answers with an empty tuple, which fits methods without output arguments.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
    static GVariant* onGet(
        GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* name, GError**, gpointer self)
    {
        auto* fake = static_cast<FakeLocationService*>(self);
        std::lock_guard guard(fake->_lock);
        std::string text(path);
        // "/…/Location/2" gives 2. The client's own path ends in 1, so reading one of its
        // properties looks up fix 1 as well, but that fix is not used because the names differ.
        int index = std::atoi(text.substr(text.rfind('/') + 1).c_str());
        // An index that has not been announced gets a default entry here instead of failing.
        const auto& fix = fake->_fixes[index];
        if (g_strcmp0(name, "Latitude") == 0)
            return g_variant_new_double(fix.latitude);
        if (g_strcmp0(name, "Longitude") == 0)
            return g_variant_new_double(fix.longitude);
        if (g_strcmp0(name, "Accuracy") == 0)
            return g_variant_new_double(25);
        auto found = fake->_properties.find(name);
        // The caller takes over the returned reference, so an extra one is added and the map keeps
        // its own.
        return found == fake->_properties.end() ? nullptr : g_variant_ref(found->second);
    }
    static gboolean onSet(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
        GVariant* value, GError**, gpointer self)
    {
        auto* fake = static_cast<FakeLocationService*>(self);
        std::lock_guard guard(fake->_lock);
        auto& slot = fake->_properties[name];
        // Setting a property again drops the reference to the earlier value; a new name starts
        // with a null slot and has nothing to drop.
        if (slot)
            g_variant_unref(slot);
        // The value is lent for the length of this call, so a reference is taken to keep it. The
        // destructor gives it back.
        slot = g_variant_ref(value);
        return TRUE;
    }

    GMainContext* _context = nullptr;
    GMainLoop* _loop = nullptr;
    GDBusConnection* _bus = nullptr;
    GDBusNodeInfo* _interfaces = nullptr;
    std::thread _thread;
    // Guards _started, _fixes and _properties, which the test thread and the loop thread both use.
    std::mutex _lock;
    std::condition_variable _changed;
    bool _started = false;
    std::map<int, Location> _fixes;
    std::map<std::string, GVariant*> _properties;
};

// The source settles on its own thread; a bounded look, never a measurement.
bool settlesTo(const GeoClueLocationSource& source, GeoClueLocationSource::State state)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (source.state() == GeoClueLocationSource::State::Connecting && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    // Any other outcome gives false, including a source still Connecting when the time is up.
    return source.state() == state;
}

} // namespace

TEST(GeoClueLocationSource, AsksTheServiceForFixesAndHandsEachToTheMainLoop)
{
    RunLoop::main().bindToCurrentThread();
    PrivateBus bus;
    FakeLocationService service(bus.address());
    // Declared outside the inner block, so the callback's target outlives the source that calls
    // it. It needs no lock because the callback runs on this thread's main loop.
    std::vector<Location> fixes;
    {
        GeoClueLocationSource source(bus.address(), "veltrane");
        // An accuracy of -1 should reach the service as level 8, and the distance of 5000
        // unchanged as its threshold.
        source.start(-1, 5000, [&](const Location& fix) { fixes.push_back(fix); });
        ASSERT_TRUE(service.waitUntilStarted());
        ASSERT_TRUE(settlesTo(source, GeoClueLocationSource::State::Running));
        EXPECT_EQ(service.desktopId(), "veltrane");
        EXPECT_EQ(service.unsignedProperty("DistanceThreshold"), 5000u);
        EXPECT_EQ(service.unsignedProperty("RequestedAccuracyLevel"), 8u);

        service.announce(1, 39.9042, 116.4074);
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return fixes.size() == 1; }));
        EXPECT_EQ(fixes[0].latitude, 39.9042);
        EXPECT_EQ(fixes[0].longitude, 116.4074);

        service.announce(2, 31.2304, 121.4737);
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return fixes.size() == 2; }));
        EXPECT_EQ(fixes[1].latitude, 31.2304);
        source.stop();
        EXPECT_EQ(source.state(), GeoClueLocationSource::State::Stopped);
    }
    // After stop nothing is handed over, even what was already on its way.
    service.announce(3, 22.5, 114.0);
    // The source is already destroyed here as well as stopped, so a callback still queued on the
    // main loop would run now and raise the count.
    RunLoop::main().runPending();
    EXPECT_EQ(fixes.size(), 2u);
}

TEST(GeoClueLocationSource, WithoutTheServiceOrABusThereAreNoUpdates)
{
    RunLoop::main().bindToCurrentThread();
    PrivateBus bus;
    struct Case {
        const char* what;
        std::string address;
    };
    const std::vector<Case> cases = {
        { "a bus where nobody offers the service", bus.address() },
        { "no bus at all", "unix:path=/nonexistent/veltrane-test-bus" },
    };
    for (const auto& each : cases) {
        GeoClueLocationSource source(each.address);
        int fixes = 0;
        source.start(-1, 5000, [&](const Location&) { ++fixes; });
        // Both cases must end as Unavailable, whether the connection itself fails or the bus has
        // no owner for the name.
        EXPECT_TRUE(settlesTo(source, GeoClueLocationSource::State::Unavailable)) << each.what;
        source.stop();
        RunLoop::main().runPending();
        EXPECT_EQ(fixes, 0) << each.what;
    }
}

TEST(DesktopLocationProvider, ServiceAndHandFedFixesReachTheManagersWhileAnyListens)
{
    RunLoop::main().bindToCurrentThread();
    PrivateBus bus;
    FakeLocationService service(bus.address());
    struct Delegate final : LocationManagerDelegate {
        std::vector<Location> fixes;
        void didUpdateToLocation(LocationManager&, const Location& fix, const std::optional<Location>&) override
        {
            fixes.push_back(fix);
        }
    };
    // Starts with no service attached: the source is created when the first manager starts
    // updating and dropped when the last one stops.
    auto provider = std::make_shared<DesktopLocationProvider>(bus.address());
    LocationManager::setSharedProvider(provider);
    auto delegate = std::make_shared<Delegate>();
    auto manager = std::make_shared<LocationManager>();
    manager->setDelegate(delegate);
    manager->setDistanceFilter(5000);
    EXPECT_EQ(provider->service(), nullptr);
    manager->startUpdatingLocation();
    ASSERT_NE(provider->service(), nullptr);
    ASSERT_TRUE(service.waitUntilStarted());
    // The managers filter by distance themselves; the service is asked for every move.
    EXPECT_EQ(service.unsignedProperty("DistanceThreshold"), 0u);

    service.announce(1, 39.9042, 116.4074);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return delegate->fixes.size() == 1; }));
    // About 0.7 km from the first fix, against a filter of 5000 metres.
    provider->deliver({ 39.91, 116.41 }); // within 5 km: filtered
    // A latitude goes no further than 90 degrees.
    provider->deliver({ 95, 0 }); // no place: dropped
    provider->deliver({ 31.23, 121.47 });
    // Checked without running the main loop, so deliver has to reach the delegate before it
    // returns. Of the three fixes just the last, far to the south, may have been added.
    ASSERT_EQ(delegate->fixes.size(), 2u);
    EXPECT_EQ(delegate->fixes[1].latitude, 31.23);

    manager->stopUpdatingLocation();
    EXPECT_EQ(provider->service(), nullptr);
    // The provider is shared by the whole process, so it is taken out again before other tests
    // run.
    LocationManager::setSharedProvider(nullptr);
}

TEST(GeoClueLocationSource, AccuracyLevels)
{
    // The coarser the accuracy asked for, the lower the level. A negative value counts as the
    // finest: -1 gives 8 just as 10 and 100 do, while 1000 gives 6 and 3000 gives 5.
    const std::vector<std::pair<double, unsigned>> cases
        = { { -1, 8 }, { 10, 8 }, { 100, 8 }, { 500, 6 }, { 1000, 6 }, { 3000, 5 }, { 10000, 4 }, { 100000, 1 } };
    for (auto [metres, level] : cases)
        EXPECT_EQ(GeoClueLocationSource::accuracyLevelFor(metres), level) << metres;
}
