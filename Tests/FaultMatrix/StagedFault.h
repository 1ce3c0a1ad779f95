#pragma once

#include <array>

namespace veltrane::testsupport {

// The ways a management server fails that both fault tables stage, in the order of their columns,
// then the shapes in which other servers give a correct answer: a byte-order mark, UTF-16, the
// binary form, "ok" or nothing where the interface relies on no body, a good body under 404.
enum StagedFault {
    Refused,
    Stall,
    Reset,
    Garbage,
    WrongRoot,
    ServerError,
    ByteOrderMark,
    Utf16,
    Binary,
    TextOk,
    EmptyBody,
    NotFoundGoodBody,
    FaultCount
};
constexpr std::array<const char*, FaultCount> faultNames = { "refused", "stall", "reset", "garbage", "wrong root",
    "500 + good body", "bom", "utf16", "binary", "text ok", "empty", "404 + good body" };
// The dev server's --fault mode for each (refused has no server at all).
constexpr std::array<const char*, FaultCount> faultModes = { "", "delay:6", "reset", "garbage", "wrongroot", "500",
    "bom", "utf16", "binary", "text-ok", "empty", "status-404-good-body" };
// Whether the fault answers with a good body, which may replace an offline copy.
constexpr bool answersGoodBody(int fault)
{
    return fault == ServerError || fault == ByteOrderMark || fault == Utf16 || fault == Binary
        || fault == NotFoundGoodBody;
}
// The handset gives up on a stalled server after this long; the stalled server answers after 6 s.
// Long enough that a healthy answer as big as the company directory's comes in time on a loaded
// machine under the sanitizers.
constexpr double stalledRequestTimeout = 3;

} // namespace veltrane::testsupport
