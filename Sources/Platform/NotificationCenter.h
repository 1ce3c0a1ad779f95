#pragma once

#include "Platform/PlistDictionary.h"
#include "Platform/PlistValue.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace veltrane {

struct Notification {
    std::string name;
    const void* sender = nullptr;
    // Absent when the poster gave no user information; an empty dictionary is a different thing.
    std::optional<PlistDictionary> userInfo;
};

// Process-wide named notifications. Observers are called on the posting thread, in the order they
// registered. An observation lasts as long as its token.
class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;

    class Token {
    public:
        Token() = default;
        explicit Token(std::shared_ptr<void> registration)
            : _registration(std::move(registration))
        {
        }
        void reset() { _registration.reset(); }
        bool isActive() const { return _registration != nullptr; }

    private:
        std::shared_ptr<void> _registration;
    };

    static NotificationCenter& defaultCenter();

    [[nodiscard]] Token addObserver(std::string name, Observer observer);
    void post(
        const std::string& name, const void* sender = nullptr, std::optional<PlistDictionary> userInfo = std::nullopt);

private:
    struct Registration {
        std::string name;
        Observer observer;
    };
    std::mutex _lock;
    std::vector<std::weak_ptr<Registration>> _registrations;
};

} // namespace veltrane
