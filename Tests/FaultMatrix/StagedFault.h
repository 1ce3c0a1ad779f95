#pragma once

#include <array>

namespace veltrane::testsupport {

// The ways a management server fails that both fault tables stage, in the order of their columns.
enum StagedFault { Refused, Stall, Reset, Garbage, WrongRoot, ServerError, FaultCount };
constexpr std::array<const char*, FaultCount> faultNames
    = { "refused", "stall", "reset", "garbage", "wrong root", "500 + good body" };
// The dev server's --fault mode for each (refused has no server at all).
constexpr std::array<const char*, FaultCount> faultModes = { "", "delay:3", "reset", "garbage", "wrongroot", "500" };
// The handset gives up on a stalled server after this long; the stalled server answers after 3 s.
constexpr double stalledRequestTimeout = 1;

} // namespace veltrane::testsupport
