#include "Notifications/NotificationReadState.h"

#include "Platform/Log.h"
#include "Platform/Sandbox.h"
#include "Platform/StoreFile.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>

namespace veltrane {

namespace {

    // The screens use the read state on the main thread; the lock keeps the command line and tests
    // safe as well.
    std::mutex stateLock;
    std::optional<PlistArray>& loadedIds()
    {
        static std::optional<PlistArray> ids;
        return ids;
    }

    std::filesystem::path statePath()
    {
        return Sandbox::cachesDirectory() / NotificationReadState::fileName;
    }

    // An unreadable file is moved aside by the next write instead of being replaced unseen.
    std::optional<StoreFile>& stateFile()
    {
        static std::optional<StoreFile> file;
        return file;
    }

    // The ids as hashable keys, so counting the unread notices of a list is one look-up per notice
    // instead of a scan of every id read. The kind is part of the key: "7" and 7 stay different.
    std::string keyOf(const PlistValue& id)
    {
        bool scalar = id.isString() || id.isInteger() || id.isBoolean();
        return std::to_string(static_cast<int>(id.kind())) + ":" + (scalar ? id.text() : id.toXml());
    }

    std::unordered_set<std::string>& readKeys()
    {
        static std::unordered_set<std::string> keys;
        return keys;
    }

    PlistArray& ids()
    {
        auto& loaded = loadedIds();
        if (!loaded) {
            auto& file = stateFile().emplace(statePath());
            auto stored = file.readPlist(PlistValue::Kind::Array);
            loaded = stored ? std::move(stored->array()) : PlistArray {};
            readKeys().clear();
            for (const auto& id : *loaded)
                readKeys().insert(keyOf(id));
        }
        return *loaded;
    }

} // namespace

bool NotificationReadState::hasReadNotification(const PlistValue& notificationId)
{
    std::lock_guard guard(stateLock);
    ids();
    return readKeys().count(keyOf(notificationId)) != 0;
}

void NotificationReadState::setReadNotification(const PlistValue& notificationId)
{
    std::lock_guard guard(stateLock);
    auto& read = ids();
    if (!readKeys().insert(keyOf(notificationId)).second)
        return;
    read.push_back(notificationId);
    if (!stateFile()->writePlist(PlistValue(read)))
        Log::warning("could not write ReadStatus.plist");
}

void NotificationReadState::setReadNotifications(const PlistArray& notificationIds)
{
    std::lock_guard guard(stateLock);
    auto& read = ids();
    bool added = false;
    for (const auto& id : notificationIds)
        if (readKeys().insert(keyOf(id)).second) {
            read.push_back(id);
            added = true;
        }
    if (added && !stateFile()->writePlist(PlistValue(read)))
        Log::warning("could not write ReadStatus.plist");
}

PlistArray NotificationReadState::readIds()
{
    std::lock_guard guard(stateLock);
    return ids();
}

void NotificationReadState::resetForTesting()
{
    std::lock_guard guard(stateLock);
    loadedIds().reset();
}

} // namespace veltrane
