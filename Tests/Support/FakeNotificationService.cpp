/*
 * Runs a private GMainLoop on its own thread and answers Notify calls there, so a test can block
 * on its own thread while the service replies. The constructor returns once publish has connected
 * and asked for the bus name. After that the loop thread appends to _shown under _lock and signals
 * _changed, while waitForShown and shown read the list from the test's side. The destructor ends
 * the loop and joins the thread before it releases the bus objects that the loop was using.
 */
#include "Support/FakeNotificationService.h"

#include <gio/gio.h>

#include <chrono>
#include <future>

namespace veltrane::testsupport {

namespace {

    // GDBus checks incoming calls against this description, so the argument types must stay in
    // step with the format string in recordNotify.
    constexpr const char* interfaceXml = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg name="app_name" type="s" direction="in"/>
      <arg name="replaces_id" type="u" direction="in"/>
      <arg name="app_icon" type="s" direction="in"/>
      <arg name="summary" type="s" direction="in"/>
      <arg name="body" type="s" direction="in"/>
      <arg name="actions" type="as" direction="in"/>
      <arg name="hints" type="a{sv}" direction="in"/>
      <arg name="expire_timeout" type="i" direction="in"/>
      <arg name="id" type="u" direction="out"/>
    </method>
    <signal name="ActionInvoked"><arg name="id" type="u"/><arg name="action_key" type="s"/></signal>
  </interface>
</node>)";

    // Ids count up from here in the order of arrival: the first notification gets 41, the second
    // 42.
    constexpr unsigned firstId = 41;

} // namespace

FakeNotificationService::FakeNotificationService(const std::string& busAddress)
{
    _context = g_main_context_new();
    _loop = g_main_loop_new(_context, FALSE);
    std::promise<void> ready;
    auto registered = ready.get_future();
    _thread = std::thread([this, busAddress, &ready] {
        // GDBus delivers calls to the context that is thread-default when the object is
        // registered, so this push has to come before publish.
        g_main_context_push_thread_default(_context);
        publish(busAddress);
        ready.set_value();
        g_main_loop_run(_loop);
        g_main_context_pop_thread_default(_context);
    });
    registered.wait();
}

FakeNotificationService::~FakeNotificationService()
{
    // Quitting is queued as a source on the context instead of called from here: a quit that came
    // before g_main_loop_run would be lost and the join would hang.
    GSource* quit = g_idle_source_new();
    g_source_set_callback(
        quit,
        [](gpointer loop) {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        _loop, nullptr);
    g_source_attach(quit, _context);
    g_source_unref(quit);
    _thread.join();
    g_dbus_connection_close_sync(_bus, nullptr, nullptr);
    g_object_unref(_bus);
    g_dbus_node_info_unref(_interfaces);
    g_main_loop_unref(_loop);
    g_main_context_unref(_context);
}

void FakeNotificationService::publish(const std::string& address)
{
    _bus = g_dbus_connection_new_for_address_sync(address.c_str(),
        static_cast<GDBusConnectionFlags>(
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    _interfaces = g_dbus_node_info_new_for_xml(interfaceXml, nullptr);
    static const GDBusInterfaceVTable table
        = { [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                GDBusMethodInvocation* invocation,
                gpointer self) { static_cast<FakeNotificationService*>(self)->recordNotify(parameters, invocation); },
              nullptr, nullptr, {} };
    g_dbus_connection_register_object(
        _bus, "/org/freedesktop/Notifications", _interfaces->interfaces[0], &table, this, nullptr, nullptr);
    // The name is requested after the object is registered, so a client that finds the name also
    // finds the object behind it.
    GVariant* reply = g_dbus_connection_call_sync(_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 0u), nullptr,
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (reply)
        g_variant_unref(reply);
}

void FakeNotificationService::recordNotify(GVariant* parameters, GDBusMethodInvocation* invocation)
{
    const gchar *appName = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    guint32 replaces = 0;
    gint32 expires = 0;
    GVariantIter* actions = nullptr;
    GVariantIter* hints = nullptr;
    // The "&s" strings are borrowed from `parameters` and are not freed; the two iterators are
    // allocated and are. The replaced id does not matter here: each call adds a new entry.
    g_variant_get(
        parameters, "(&su&s&s&sasa{sv}i)", &appName, &replaces, &icon, &summary, &body, &actions, &hints, &expires);
    Shown shown { 0, appName, icon, summary, {} };
    const gchar* action = nullptr;
    while (g_variant_iter_next(actions, "&s", &action))
        shown.actions.push_back(action);
    g_variant_iter_free(actions);
    g_variant_iter_free(hints);
    bool activate = false;
    {
        std::lock_guard guard(_lock);
        shown.id = firstId + static_cast<unsigned>(_shown.size());
        _shown.push_back(shown);
        activate = _activateOnShow;
    }
    _changed.notify_all();
    // The reply goes out before any activation, so the caller knows the id when ActionInvoked
    // names it.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", shown.id));
    if (activate)
        this->activate(shown.id);
}

bool FakeNotificationService::waitForShown(std::size_t count)
{
    // `count` is the total since construction, so notifications that came earlier count too; gives
    // false after 20 seconds.
    std::unique_lock guard(_lock);
    return _changed.wait_for(guard, std::chrono::seconds(20), [&] { return _shown.size() >= count; });
}

std::vector<FakeNotificationService::Shown> FakeNotificationService::shown()
{
    std::lock_guard guard(_lock);
    return _shown;
}

void FakeNotificationService::activate(unsigned id)
{
    g_dbus_connection_emit_signal(_bus, nullptr, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
        "ActionInvoked", g_variant_new("(us)", id, "default"), nullptr);
}

} // namespace veltrane::testsupport
