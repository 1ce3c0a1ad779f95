#pragma once

#include "Kit/View.h"

#include <functional>
#include <memory>

namespace veltrane {

// The receiver of a tappable view's action, never owned: an action whose target is gone is dropped.
class TapTarget {
public:
    template <class T, class Sender> void set(const std::shared_ptr<T>& target, void (T::*action)(Sender&))
    {
        std::weak_ptr<T> weak = target;
        _send = [weak, action](kit::View& sender) {
            if (auto strong = weak.lock())
                ((*strong).*action)(static_cast<Sender&>(sender));
        };
    }
    // A closure action; it must hold only weak handles on what it reaches.
    void set(std::function<void(kit::View&)> action) { _send = std::move(action); }

    bool isSet() const { return static_cast<bool>(_send); }
    void send(kit::View& sender) const
    {
        if (_send)
            _send(sender);
    }

private:
    std::function<void(kit::View&)> _send;
};

} // namespace veltrane
