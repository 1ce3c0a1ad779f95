#pragma once

#include <array>

namespace veltrane::testsupport {

// The ways a management server fails that both fault tables stage, in the order of their columns.
enum StagedFault { Refused, Stall, Reset, Garbage, WrongRoot, ServerError, FaultCount };
constexpr std::array<const char*, FaultCount> faultNames
    = { "refused", "stall", "reset", "garbage", "wrong root", "500 + good body" };
// The dev server's --fault mode for each (refused has no server at all).
constexpr std::array<const char*, FaultCount> faultModes = { "", "delay:6", "reset", "garbage", "wrongroot", "500" };
// The handset gives up on a stalled server after this long; the stalled server answers after 6 s.
// Long enough that a healthy answer as big as the company directory's comes in time on a loaded
// machine under the sanitizers.
constexpr double stalledRequestTimeout = 3;

} // namespace veltrane::testsupport
