/*
 * Fetches position fixes from the GeoClue2 D-Bus service on a thread of its own and passes them to
 * the main run loop. Starting creates a GLib context, loop and cancellable, then a thread that
 * connects, registers a client and runs the loop. Each update signal names a location object,
 * whose coordinates are read back over the bus, checked and posted to the caller's callback.
 * Stopping cancels calls in progress, quits the loop and joins the thread before the GLib objects
 * are released. A stop must come between two starts, even when the first found no service.
 */
#include "Platform/GeoClueLocationSource.h"

#include "Platform/Log.h"
#include "Platform/RunLoop.h"

#include <gio/gio.h>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace veltrane {

namespace {

    constexpr const char* serviceName = "org.freedesktop.GeoClue2";
    constexpr const char* managerPath = "/org/freedesktop/GeoClue2/Manager";
    constexpr const char* managerInterface = "org.freedesktop.GeoClue2.Manager";
    constexpr const char* clientInterface = "org.freedesktop.GeoClue2.Client";
    constexpr const char* locationInterface = "org.freedesktop.GeoClue2.Location";
    constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";
    constexpr int callTimeoutMilliseconds = 10000;

    // Owns one reference to a variant and drops it at scope exit, so early returns need no
    // cleanup. It must not be copied, as two holders of one pointer would release it twice.
    struct VariantHolder {
        GVariant* value = nullptr;
        ~VariantHolder()
        {
            if (value)
                g_variant_unref(value);
        }
    };

} // namespace

// Carries the GError of a failed call and frees it. GLib wants the pointer null when a call
// begins; one holder can serve the whole start-up because that ends at the first failure.
struct GeoClueLocationSource::ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder() { g_clear_error(&error); }
    std::string text() const { return error ? error->message : "unknown error"; }
};

// What the D-Bus thread holds while it runs.
struct GeoClueLocationSource::Session {
    GeoClueLocationSource* source = nullptr;
    GDBusConnection* bus = nullptr;
    // Empty until the manager has handed out a client; the destructor sends "Stop" only when it is
    // set.
    std::string clientPath;
    guint subscription = 0;

    // Undoes whatever part of the start-up was reached: the subscription first, then the client,
    // and the connection last because the other two steps need it.
    ~Session()
    {
        if (bus && subscription)
            g_dbus_connection_signal_unsubscribe(bus, subscription);
        // This call takes no cancellable: stop() has already cancelled the shared one, which would
        // make it fail at once. Its one-second limit keeps a silent service from holding up the
        // join for long.
        if (bus && !clientPath.empty()) {
            // Best effort: the service drops the client with our connection anyway.
            GVariant* reply = g_dbus_connection_call_sync(bus, serviceName, clientPath.c_str(), clientInterface, "Stop",
                nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
            if (reply)
                g_variant_unref(reply);
        }
        if (bus) {
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
    }

    // Blocks for at most the call time-out. The caller owns the reply; null means failure or
    // cancellation, with the reason in `error`. A floating `arguments` value is consumed by the
    // call.
    GVariant* call(const char* path, const char* interface, const char* method, GVariant* arguments,
        const GVariantType* replyType, GCancellable* cancellable, ErrorHolder& error)
    {
        return g_dbus_connection_call_sync(bus, serviceName, path, interface, method, arguments, replyType,
            G_DBUS_CALL_FLAGS_NONE, callTimeoutMilliseconds, cancellable, &error.error);
    }

    bool setClientProperty(const char* name, GVariant* value, GCancellable* cancellable, ErrorHolder& error)
    {
        VariantHolder reply { call(clientPath.c_str(), propertiesInterface, "Set",
            g_variant_new("(ssv)", clientInterface, name, value), nullptr, cancellable, error) };
        return reply.value != nullptr;
    }
};

namespace {

    // Reads the location's properties in a single call. The result is empty when the call fails, a
    // coordinate is absent or not a double, or the pair is not a place.
    std::optional<Location> readLocation(GDBusConnection* bus, const char* path)
    {
        GError* error = nullptr;
        VariantHolder reply { g_dbus_connection_call_sync(bus, serviceName, path, propertiesInterface, "GetAll",
            g_variant_new("(s)", locationInterface), G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE,
            callTimeoutMilliseconds, nullptr, &error) };
        if (!reply.value) {
            Log::warning(std::string("location: cannot read a fix: ") + (error ? error->message : "no answer"));
            g_clear_error(&error);
            return std::nullopt;
        }
        VariantHolder properties { g_variant_get_child_value(reply.value, 0) };
        Location fix;
        bool haveLatitude = g_variant_lookup(properties.value, "Latitude", "d", &fix.latitude);
        bool haveLongitude = g_variant_lookup(properties.value, "Longitude", "d", &fix.longitude);
        if (!haveLatitude || !haveLongitude || !GeoClueLocationSource::isPlace(fix))
            return std::nullopt;
        return fix;
    }

    // Runs on the location thread, inside the main loop, so the blocking read in it delays later
    // signals but not the main run loop. `target` is the `deliver` function that run() keeps on
    // its stack.
    void onLocationUpdated(GDBusConnection* bus, const gchar*, const gchar*, const gchar*, const gchar*,
        GVariant* parameters, gpointer target)
    {
        // Checked first because g_variant_get() requires a value that matches its format string.
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(oo)")))
            return;
        const gchar* newPath = nullptr;
        // The signal carries the old path and then the new one; the null skips the old. The "&"
        // borrows the string from `parameters`, so there is nothing to free.
        g_variant_get(parameters, "(&o&o)", nullptr, &newPath);
        auto fix = readLocation(bus, newPath);
        if (fix)
            static_cast<std::function<void(const Location&)>*>(target)->operator()(*fix);
    }

    gboolean quitLoop(gpointer loop)
    {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
    }

} // namespace

// The address given here wins, then the environment variable if it is not empty; if both are
// missing, startClient() looks up the system bus.
GeoClueLocationSource::GeoClueLocationSource(std::string busAddress, std::string desktopId)
    : _busAddress(std::move(busAddress))
    , _desktopId(std::move(desktopId))
{
    if (_busAddress.empty())
        if (const char* address = std::getenv("VELTRANE_LOCATION_BUS"); address && *address)
            _busAddress = address;
}

// The thread uses this object's members, and destroying a std::thread that is still joinable would
// end the process.
GeoClueLocationSource::~GeoClueLocationSource()
{
    stop();
}

bool GeoClueLocationSource::isPlace(const Location& fix)
{
    return std::isfinite(fix.latitude) && std::isfinite(fix.longitude) && std::abs(fix.latitude) <= 90
        && std::abs(fix.longitude) <= 180;
}

// The bounds are inclusive and the first match wins: 100 m gives 8, 500 m gives 6, 3000 m gives 5
// and 20000 m gives 1.
unsigned GeoClueLocationSource::accuracyLevelFor(double accuracyMetres)
{
    // The service's levels: country 1, city 4, neighbourhood 5, street 6, exact 8.
    if (accuracyMetres < 0 || accuracyMetres <= 100)
        return 8;
    if (accuracyMetres <= 1000)
        return 6;
    if (accuracyMetres <= 3000)
        return 5;
    if (accuracyMetres <= 15000)
        return 4;
    return 1;
}

void GeoClueLocationSource::start(
    double accuracyMetres, double distanceMetres, std::function<void(const Location&)> onFix)
{
    // The thread stays joinable after it has given up for want of a service, so a new attempt
    // needs stop() first.
    if (_thread.joinable())
        return;
    _onFix = std::move(onFix);
    // A new flag for each run: fixes still queued from an earlier run hold the old, cleared flag
    // and stay silent.
    _handing = std::make_shared<bool>(true);
    _context = g_main_context_new();
    _loop = g_main_loop_new(_context, FALSE);
    _cancellable = g_cancellable_new();
    // Set before the thread exists, so it cannot overwrite a state the thread reports.
    _state = State::Connecting;
    _thread = std::thread([this, accuracyMetres, distanceMetres] { run(accuracyMetres, distanceMetres); });
}

void GeoClueLocationSource::stop()
{
    if (!_thread.joinable())
        return;
    // The thread may be blocked in a start-up call or already in its loop: cancelling ends the
    // first, and the quit source below ends the second.
    g_cancellable_cancel(_cancellable);
    // Always through the context, so a quit that comes before the loop runs is not lost.
    GSource* quit = g_idle_source_new();
    g_source_set_callback(quit, quitLoop, _loop, nullptr);
    g_source_attach(quit, _context);
    g_source_unref(quit);
    // The thread uses the context, loop and cancellable until it returns, so they are released
    // after the join. The final state is also set after it, or the thread could overwrite Stopped.
    _thread.join();
    *_handing = false;
    g_object_unref(_cancellable);
    g_main_loop_unref(_loop);
    g_main_context_unref(_context);
    _cancellable = nullptr;
    _loop = nullptr;
    _context = nullptr;
    _state = State::Stopped;
}

void GeoClueLocationSource::run(double accuracyMetres, double distanceMetres)
{
    // GDBus delivers signals to the context that is the thread's default at the time of
    // subscribing, so this must precede startClient(). The inner block destroys the session before
    // the context is popped.
    g_main_context_push_thread_default(_context);
    {
        Session session;
        ErrorHolder error;
        auto handing = _handing;
        // Captures the flag and the callback by value and not `this`, so a task still queued on
        // the main run loop stays valid after the source is gone. The flag is tested when the task
        // runs, not when it is posted.
        std::function<void(const Location&)> deliver = [handing, onFix = _onFix](const Location& fix) {
            RunLoop::main().post([handing, onFix, fix] {
                if (*handing && onFix)
                    onFix(fix);
            });
        };
        if (startClient(session, accuracyMetres, distanceMetres, deliver, error)) {
            _state = State::Running;
            g_main_loop_run(_loop);
        } else {
            // A cancelled start-up is an ordinary stop(), not a lack of service, so it is not
            // logged.
            if (!g_cancellable_is_cancelled(_cancellable))
                Log::info("location: no location service (" + error.text() + "); no location updates");
            _state = State::Unavailable;
        }
    }
    g_main_context_pop_thread_default(_context);
}

// Each step needs the one before it, and the first failure ends the sequence with its reason in
// `error`. Whatever was opened is left in `session`, whose destructor cleans it up.
bool GeoClueLocationSource::startClient(Session& session, double accuracyMetres, double distanceMetres,
    std::function<void(const Location&)>& deliver, ErrorHolder& error)
{
    std::string address = _busAddress;
    if (address.empty()) {
        gchar* system = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, _cancellable, &error.error);
        address = system ? system : "";
        g_free(system);
        if (address.empty())
            return false;
    }
    // A connection of our own: the shared bus singletons would end the process if the bus went away.
    session.bus = g_dbus_connection_new_for_address_sync(address.c_str(),
        static_cast<GDBusConnectionFlags>(
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, _cancellable, &error.error);
    if (!session.bus)
        return false;
    VariantHolder client { session.call(
        managerPath, managerInterface, "GetClient", nullptr, G_VARIANT_TYPE("(o)"), _cancellable, error) };
    if (!client.value)
        return false;
    const gchar* path = nullptr;
    g_variant_get(client.value, "(&o)", &path);
    session.clientPath = path;
    // Subscribed before "Start" so that the first fix cannot slip by. The client path filters out
    // signals for other clients. `deliver` is passed by address and must stay in place while the
    // loop runs.
    session.subscription
        = g_dbus_connection_signal_subscribe(session.bus, serviceName, clientInterface, "LocationUpdated",
            session.clientPath.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onLocationUpdated, &deliver, nullptr);
    // The service takes whole metres: 12.6 becomes 13, and a negative distance becomes 0.
    auto threshold = static_cast<guint32>(std::max(0.0, std::round(distanceMetres)));
    // The properties go before "Start" because the service needs the desktop id to authorise the
    // client.
    if (!session.setClientProperty("DesktopId", g_variant_new_string(_desktopId.c_str()), _cancellable, error)
        || !session.setClientProperty("DistanceThreshold", g_variant_new_uint32(threshold), _cancellable, error)
        || !session.setClientProperty(
            "RequestedAccuracyLevel", g_variant_new_uint32(accuracyLevelFor(accuracyMetres)), _cancellable, error))
        return false;
    VariantHolder reply { session.call(
        session.clientPath.c_str(), clientInterface, "Start", nullptr, nullptr, _cancellable, error) };
    return reply.value != nullptr;
}

} // namespace veltrane
