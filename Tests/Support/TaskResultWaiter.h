#pragma once

// Header-only: it needs the task queue's types, and only tests that link Core include it.
#include "Core/TaskDelegate.h"

#include "Support/MainLoopWait.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace veltrane::testsupport {

// A task delegate that keeps the result its task finished with, so a test can run the main loop
// until the answer is there:
//
//   auto result = TaskResultWaiter::run([&](auto waiter) { loader.getAppList(waiter); });
class TaskResultWaiter final : public TaskDelegate {
public:
    void taskStarted(int) override { }
    void taskFinished(int, const Result& result) override { finished = result; }

    // Runs the main loop until the finish has arrived; false if it never did.
    bool waitForFinish() const
    {
        return runMainLoopUntil([this] { return finished.has_value(); });
    }

    // Hands a fresh waiter to `ask` and waits for its result (nothing, and a failed expectation,
    // when no finish arrives).
    static Result run(const std::function<void(std::shared_ptr<TaskResultWaiter>)>& ask)
    {
        auto waiter = std::make_shared<TaskResultWaiter>();
        ask(waiter);
        bool arrived = waiter->waitForFinish();
        EXPECT_TRUE(arrived) << "the task did not finish";
        return waiter->finished.value_or(Result());
    }

    std::optional<Result> finished;
};

} // namespace veltrane::testsupport
