#pragma once

#include "Platform/RunLoop.h"

#include <functional>

namespace veltrane::testsupport {

// Runs the main loop until `done` holds; the bound is a safety net for a broken test, never a
// measurement. Returns whether `done` held.
inline bool runMainLoopUntil(const std::function<bool()>& done, double safetySeconds = 20)
{
    return RunLoop::main().runUntil(done, safetySeconds);
}

} // namespace veltrane::testsupport
