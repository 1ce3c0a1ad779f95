#pragma once

#include <map>
#include <optional>
#include <string>

namespace veltrane::devserver {

// Faults staged for client tests, one per path: `--fault PATH=MODE` with MODE one of
//   delay:SECONDS  answer normally, but only after the delay
//   garbage        answer 200 with a body that is not a property list
//   500            answer the normal body with HTTP status 500
//   reset          drop the connection in the middle of the answer
struct Fault {
    enum class Kind { Delay, Garbage, ServerError, Reset };
    Kind kind = Kind::Delay;
    double delaySeconds = 0;
};

class FaultPlan {
public:
    // Adds one `PATH=MODE` option; false with the reason for a malformed one.
    bool add(const std::string& option, std::string* reason);
    const Fault* find(const std::string& path) const;
    bool empty() const { return _faults.empty(); }

private:
    std::map<std::string, Fault> _faults;
};

} // namespace veltrane::devserver
