#include "Notifications/NotificationReadState.h"

#include "Platform/Log.h"
#include "Platform/Sandbox.h"
#include "Platform/StoreFile.h"

#include <algorithm>
#include <optional>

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

    PlistArray& ids()
    {
        auto& loaded = loadedIds();
        if (!loaded) {
            auto& file = stateFile().emplace(statePath());
            auto stored = file.readPlist(PlistValue::Kind::Array);
            loaded = stored ? std::move(stored->array()) : PlistArray {};
        }
        return *loaded;
    }

} // namespace

bool NotificationReadState::hasReadNotification(const PlistValue& notificationId)
{
    std::lock_guard guard(stateLock);
    const auto& read = ids();
    return std::find(read.begin(), read.end(), notificationId) != read.end();
}

void NotificationReadState::setReadNotification(const PlistValue& notificationId)
{
    std::lock_guard guard(stateLock);
    auto& read = ids();
    if (std::find(read.begin(), read.end(), notificationId) != read.end())
        return;
    read.push_back(notificationId);
    if (!stateFile()->writePlist(PlistValue(read)))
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
