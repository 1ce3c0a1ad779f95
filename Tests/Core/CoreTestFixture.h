#pragma once

#include "Core/SettingsStore.h"
#include "Core/TaskDelegate.h"
#include "Platform/RunLoop.h"

#include "Support/MainLoopWait.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace veltrane::testsupport {

// A fresh home and settings store per test, on the real clock (tasks run on real workers).
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::main().bindToCurrentThread();
        SettingsStore::shared().resetForTesting();
    }
    void TearDown() override
    {
        RunLoop::main().runPending();
        SettingsStore::shared().resetForTesting();
    }
    TemporaryHome _home;
};

// Records every callback in order ("started 3", "finished 3").
class RecordingDelegate final : public TaskDelegate {
public:
    void taskStarted(int type) override { events.push_back("started " + std::to_string(type)); }
    void taskFinished(int type, const Result& result) override
    {
        events.push_back("finished " + std::to_string(type));
        results.push_back(result);
    }
    bool finishedCount(std::size_t count) const { return results.size() >= count; }

    std::vector<std::string> events;
    std::vector<Result> results;
};

} // namespace veltrane::testsupport
