#pragma once

#include "Core/TaskDelegate.h"

#include <memory>
#include <optional>
#include <string>

namespace veltrane::cli {

// A task delegate for commands: remembers the result and lets the command run the main loop until
// the finish callback has arrived.
class TaskWaiter final : public TaskDelegate {
public:
    static std::shared_ptr<TaskWaiter> make() { return std::make_shared<TaskWaiter>(); }

    void taskStarted(int) override { _started = true; }
    void taskFinished(int, const Result& result) override { _result = result; }

    bool hasStarted() const { return _started; }
    bool hasFinished() const { return _result.has_value(); }
    // Runs the main loop until the finish arrived; false if it never did.
    bool waitForFinish(double safetySeconds = 300);
    const Result& result() const { return *_result; }

private:
    bool _started = false;
    std::optional<Result> _result;
};

// Prints a task's result as the commands do and gives the exit code: a property list as XML on
// stdout (0), an error's description on stderr (1), "no usable answer" and `whatMissing` (3).
int printResult(const Result& result,
    const std::string& whatMissing = "the answer held no property list of an array or a dictionary");

} // namespace veltrane::cli
