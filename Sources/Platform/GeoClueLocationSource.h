#pragma once

#include "Platform/LocationProvider.h"

#include <functional>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GCancellable GCancellable;

namespace veltrane {

// Fixes from the desktop's GeoClue2 service over D-Bus: a client of its manager, told our desktop
// id, accuracy level and distance threshold, started; each "LocationUpdated" signal is read and
// handed to the main run loop. The D-Bus work has its own thread and GLib context. Where there is
// no bus or no service, it logs once and delivers nothing.
class GeoClueLocationSource final {
public:
    enum class State { Idle, Connecting, Running, Unavailable, Stopped };

    // An empty address means the system bus ($VELTRANE_LOCATION_BUS, when set, names another).
    explicit GeoClueLocationSource(std::string busAddress = {}, std::string desktopId = "veltrane");
    ~GeoClueLocationSource();
    GeoClueLocationSource(const GeoClueLocationSource&) = delete;
    GeoClueLocationSource& operator=(const GeoClueLocationSource&) = delete;

    // Asks for fixes at the accuracy (metres; negative: the best there is) that moved at least
    // `distanceMetres`; `onFix` runs on the main run loop.
    void start(double accuracyMetres, double distanceMetres, std::function<void(const Location&)> onFix);
    void stop();
    State state() const { return _state.load(); }

    // The service's accuracy level for a wanted accuracy in metres (negative: exact).
    static unsigned accuracyLevelFor(double accuracyMetres);
    // Whether a fix names a place on Earth (finite, latitude within ±90, longitude within ±180).
    static bool isPlace(const Location& fix);

private:
    struct Session;
    struct ErrorHolder;
    void run(double accuracyMetres, double distanceMetres);
    bool startClient(Session& session, double accuracyMetres, double distanceMetres,
        std::function<void(const Location&)>& deliver, ErrorHolder& error);

    std::string _busAddress;
    std::string _desktopId;
    std::function<void(const Location&)> _onFix;
    std::shared_ptr<bool> _handing; // main thread: cleared by stop() so late fixes do nothing
    std::atomic<State> _state { State::Idle };
    GMainContext* _context = nullptr;
    GMainLoop* _loop = nullptr;
    GCancellable* _cancellable = nullptr;
    std::thread _thread;
};

} // namespace veltrane
