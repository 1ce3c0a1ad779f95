#pragma once

#include <functional>
#include <memory>

namespace veltrane {

// An owning handle on a scheduled timer: destroying or cancelling it means the callback never runs
// again. `detach()` lets a fire-and-forget timer live on its own.
class Timer {
public:
    struct State {
        double dueTime = 0;
        double interval = 0; // 0: one-shot
        std::function<void()> action;
        bool cancelled = false;
        unsigned long long order = 0;
    };

    Timer() = default;
    explicit Timer(std::shared_ptr<State> state)
        : _state(std::move(state))
    {
    }
    Timer(Timer&&) noexcept = default;
    Timer& operator=(Timer&& other) noexcept
    {
        if (this != &other) {
            cancel();
            _state = std::move(other._state);
        }
        return *this;
    }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer() { cancel(); }

    void cancel()
    {
        if (_state) {
            _state->cancelled = true;
            _state->action = nullptr;
        }
        _state.reset();
    }
    void detach() { _state.reset(); }
    bool isValid() const { return _state && !_state->cancelled; }

private:
    std::shared_ptr<State> _state;
};

} // namespace veltrane
