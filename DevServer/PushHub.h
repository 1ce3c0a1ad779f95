#pragma once

#include "DevServer/ServerStore.h"
#include "DevServer/ShutdownLatch.h"

#include <optional>
#include <string>

namespace veltrane::devserver {

// The push stand-in: a new notice queues a push for every registered token, and a device waits
// for its next push with a long-poll. Pushes live in the database, so an admin command run in
// another process reaches a waiting device too.
class PushHub {
public:
    PushHub(ServerStore& store, ShutdownLatch& shutdown)
        : _store(store)
        , _shutdown(shutdown)
    {
    }

    // Adds the notice and pushes it to every registered token; returns its id.
    static std::int64_t addNotificationAndPush(ServerStore& store, const NotificationEntry& entry);
    // The next push for the token as an XML property list, or nothing after `timeoutSeconds`.
    std::optional<std::string> wait(const std::string& token, double timeoutSeconds);

    // Accepts the handset's token text ("<0a1b2c3d 4e5f...>" or bare hex) as lower-case hex.
    static std::optional<std::string> normalizeToken(const std::string& text);

private:
    ServerStore& _store;
    ShutdownLatch& _shutdown;
};

} // namespace veltrane::devserver
