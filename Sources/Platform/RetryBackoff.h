#pragma once

namespace veltrane {

// How long to wait before trying a lost connection again: the first wait, then twice the last one
// up to a ceiling, and back to the first wait once a try succeeds. A restarted server is found
// again quickly, and a server that stays away is not hammered.
class RetryBackoff {
public:
    RetryBackoff(double firstSeconds, double ceilingSeconds)
        : _first(firstSeconds)
        , _ceiling(ceilingSeconds)
    {
    }

    // The wait before the next try after a failure.
    double nextDelay();
    void succeeded() { _failures = 0; }
    int failures() const { return _failures; }

private:
    double _first;
    double _ceiling;
    int _failures = 0;
};

} // namespace veltrane
