/*
 * Delivers named notifications synchronously, on the posting thread, in order of registration. The
 * list holds registrations weakly, so one drops out once nothing else owns it.
 */
#include "Platform/NotificationCenter.h"

namespace veltrane {

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(std::string name, Observer observer)
{
    auto registration = std::make_shared<Registration>(Registration { std::move(name), std::move(observer) });
    std::lock_guard guard(_lock);
    // Expired entries are cleared only here; post() just skips them.
    std::erase_if(_registrations, [](const auto& weak) { return weak.expired(); });
    _registrations.push_back(registration);
    return Token(registration);
}

void NotificationCenter::post(const std::string& name, const void* sender, std::optional<PlistDictionary> userInfo)
{
    // Observers run after the lock is released, so they may post or register without deadlock. The
    // strong references keep each observer alive until the post ends.
    std::vector<std::shared_ptr<Registration>> matching;
    {
        std::lock_guard guard(_lock);
        for (const auto& weak : _registrations)
            if (auto registration = weak.lock(); registration && registration->name == name)
                matching.push_back(std::move(registration));
    }
    Notification notification { name, sender, std::move(userInfo) };
    for (const auto& registration : matching)
        registration->observer(notification);
}

} // namespace veltrane
