/*
 * Shows notices by D-Bus calls made on a thread of its own. `start` launches `run`, which connects
 * and turns a GLib loop; `show` queues a notice on that loop's context, where `send` makes the
 * call without blocking. Clicks travel the other way, from the bus signal through a post to the
 * main run loop. `start`, `show` and `stop` use the thread and context fields without a lock, so
 * they belong on the main thread.
 */
#include "Platform/DesktopNotifier.h"

#include "Platform/Log.h"
#include "Platform/RunLoop.h"

#include <gio/gio.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace veltrane {

namespace {

    constexpr const char* serviceName = "org.freedesktop.Notifications";
    constexpr const char* servicePath = "/org/freedesktop/Notifications";
    constexpr const char* serviceInterface = "org.freedesktop.Notifications";
    constexpr int callTimeoutMilliseconds = 10000;

    gboolean quitLoop(gpointer loop)
    {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
    }

    // The desktop session's bus as its environment names it; never one started on the spot (GIO would
    // otherwise launch a bus daemon of its own for a session that has none).
    std::string sessionBusAddress()
    {
        // A variable that is set but empty counts as missing. The second choice is the socket
        // "bus" in the runtime folder, taken if it exists; an empty result makes `run` report the
        // service as unavailable.
        if (const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS"); named && *named)
            return named;
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
            std::filesystem::path socket = std::filesystem::path(runtime) / "bus";
            std::error_code ignored;
            if (std::filesystem::exists(socket, ignored))
                return "unix:path=" + socket.string();
        }
        return {};
    }

    std::string fileAddress(const std::string& path)
    {
        if (path.empty())
            return {};
        // g_filename_to_uri returns null for a relative path, which then counts as no icon.
        gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
        std::string text = uri ? uri : "";
        g_free(uri);
        return text;
    }

} // namespace

// What the D-Bus thread holds while it runs.
struct DesktopNotifier::Session {
    DesktopNotifier* owner = nullptr;
    GDBusConnection* bus = nullptr;
    guint subscription = 0;
    GCancellable* cancellable = g_cancellable_new();
    std::set<guint32> ours; // ids the service gave our notices
    std::function<void()> activate; // posts to the main loop

    // The subscription and the closing need the connection, so its reference is released after
    // both. The signal callback holds a pointer to this session and must not outlast it.
    ~Session()
    {
        if (bus && subscription)
            g_dbus_connection_signal_unsubscribe(bus, subscription);
        if (bus) {
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        g_object_unref(cancellable);
    }
};

namespace {

    // Owns the notice while it crosses to the D-Bus thread; the destroy callback given in `show`
    // deletes it, whether it was sent or dropped.
    struct PendingNotice {
        DesktopNotifier* owner;
        DesktopNotifier::Notice notice;
    };

} // namespace

DesktopNotifier::DesktopNotifier(std::string busAddress)
    : _busAddress(std::move(busAddress))
{
}

DesktopNotifier::~DesktopNotifier()
{
    stop();
}

void DesktopNotifier::start(std::function<void()> onActivated)
{
    // A second start while the thread exists does nothing, and its callback is not taken. After
    // `stop` a new start works.
    if (_thread.joinable())
        return;
    _onActivated = std::move(onActivated);
    // A fresh flag for each run: activations still queued from an earlier run hold the old one,
    // which `stop` cleared, and stay silent.
    _handing = std::make_shared<bool>(true);
    _context = g_main_context_new();
    _loop = g_main_loop_new(_context, FALSE);
    // Set before the thread exists, or it could overwrite the Ready or Unavailable that the thread
    // reports.
    _state = State::Connecting;
    _thread = std::thread([this] { run(); });
}

void DesktopNotifier::stop()
{
    if (!_thread.joinable())
        return;
    // Quitting goes through a source on the context because g_main_loop_quit has no effect on a
    // loop that has not begun to run. A stop during connecting thus waits in the queue until the
    // loop turns. Its idle priority lets notices queued earlier go first.
    GSource* quit = g_idle_source_new();
    g_source_set_callback(quit, quitLoop, _loop, nullptr);
    g_source_attach(quit, _context);
    g_source_unref(quit);
    // The loop and context are released after the join, since the thread uses both until it ends.
    _thread.join();
    *_handing = false;
    g_main_loop_unref(_loop);
    g_main_context_unref(_context);
    _loop = nullptr;
    _context = nullptr;
    _state = State::Stopped;
}

void DesktopNotifier::run()
{
    // Must come before connecting and subscribing: GIO delivers signals and call results to the
    // context that is the thread's default at that time.
    g_main_context_push_thread_default(_context);
    {
        Session session;
        session.owner = this;
        auto handing = _handing;
        // Captures copies instead of `this`, so a posted activation can run after the notifier is
        // gone. The flag is read on the main thread, where `stop` also clears it.
        session.activate = [handing, onActivated = _onActivated] {
            RunLoop::main().post([handing, onActivated] {
                if (*handing && onActivated)
                    onActivated();
            });
        };
        GError* error = nullptr;
        std::string address = _busAddress.empty() ? sessionBusAddress() : _busAddress;
        // A connection of our own: the shared bus singletons would end the process if the bus went away.
        if (!address.empty())
            session.bus = g_dbus_connection_new_for_address_sync(address.c_str(),
                static_cast<GDBusConnectionFlags>(
                    G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error);
        if (session.bus) {
            session.subscription = g_dbus_connection_signal_subscribe(
                session.bus, nullptr, serviceInterface, "ActionInvoked", servicePath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                    gpointer data) {
                    auto* held = static_cast<Session*>(data);
                    // Checked first because g_variant_get requires the value to match its format.
                    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)")))
                        return;
                    guint32 id = 0;
                    g_variant_get(parameters, "(u&s)", &id, nullptr);
                    // The service may announce actions on other programs' notifications too, so an
                    // id that is not in `ours` is ignored.
                    if (held->ours.count(id))
                        held->activate();
                },
                &session, nullptr);
            // Set and cleared on this thread, and read here by the callback from `show`, so it
            // needs no lock.
            _session = &session;
            _state = State::Ready;
            g_main_loop_run(_loop);
            _session = nullptr;
            // Calls still on their way end now, their callbacks while the session lives.
            g_cancellable_cancel(session.cancellable);
        } else {
            _state = State::Unavailable;
            // exchange returns the old value, so just the first failure is logged, even across
            // restarts; `send` shares the flag.
            if (!_loggedAbsence.exchange(true))
                Log::info(std::string("desktop notifications: no session bus (")
                    + (error ? error->message : "no address") + "); none are shown");
        }
        g_clear_error(&error);
        // Notices handed over meanwhile are dropped with the context's remaining sources.
        while (g_main_context_iteration(_context, FALSE)) { }
    }
    g_main_context_pop_thread_default(_context);
}

void DesktopNotifier::show(Notice notice)
{
    // When the bus is known to be missing, nothing is queued. While still connecting, the notice
    // waits in the context until the loop runs.
    if (!_thread.joinable() || _state == State::Unavailable)
        return;
    auto* pending = new PendingNotice { this, std::move(notice) };
    // Called from the main thread, this attaches a source to the context and returns; the callback
    // runs on the D-Bus thread. A null `_session` there means the connection failed or has ended,
    // and the notice is dropped.
    g_main_context_invoke_full(
        _context, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* item = static_cast<PendingNotice*>(data);
            if (item->owner->_session)
                item->owner->send(*item->owner->_session, item->notice);
            return G_SOURCE_REMOVE;
        },
        pending, [](gpointer data) { delete static_cast<PendingNotice*>(data); });
}

void DesktopNotifier::send(Session& session, const Notice& notice)
{
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    // "default" is what the service invokes when the notification itself is clicked.
    g_variant_builder_add(&actions, "s", "default");
    g_variant_builder_add(&actions, "s", "查看");
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("veltrane"));
    // g_variant_new copies the strings and uses up both builders, and the call below takes the
    // floating result, so nothing is freed here. The 0 asks for a new notification instead of
    // replacing one, and -1 leaves the display time to the service.
    GVariant* arguments = g_variant_new("(susssasa{sv}i)", appName, 0u, fileAddress(notice.iconPath).c_str(),
        notice.title.c_str(), notice.body.c_str(), &actions, &hints, -1);
    // Returns at once; the reply callback runs later on this thread. It gets a bare pointer to the
    // session, which is why `run` cancels open calls and drains the context before the session is
    // destroyed.
    g_dbus_connection_call(
        session.bus, serviceName, servicePath, serviceInterface, "Notify", arguments, G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, callTimeoutMilliseconds, session.cancellable,
        [](GObject* bus, GAsyncResult* result, gpointer data) {
            auto* held = static_cast<Session*>(data);
            GError* error = nullptr;
            GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
            if (reply) {
                guint32 id = 0;
                g_variant_get(reply, "(u)", &id);
                g_variant_unref(reply);
                // From here on a click on this notice is recognised by the signal handler.
                held->ours.insert(id);
                ++held->owner->_shown;
            } else if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)
                && !held->owner->_loggedAbsence.exchange(true)) {
                Log::info(std::string("desktop notifications: no notification service (")
                    + (error ? error->message : "no answer") + "); none are shown");
            }
            g_clear_error(&error);
            // Raised after `_shown`, so whoever sees this count go up also sees a taken notice
            // counted there.
            ++held->owner->_answered;
        },
        &session);
}

} // namespace veltrane
