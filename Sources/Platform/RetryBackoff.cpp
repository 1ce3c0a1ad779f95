/*
 * Doubles the first wait once per earlier failure; 0.5 with ceiling 30 gives 0.5, 1, 2, 4, 8, 16,
 * 30.
 */
#include "Platform/RetryBackoff.h"

#include <algorithm>

namespace veltrane {

double RetryBackoff::nextDelay()
{
    double delay = _first;
    for (int doubling = 0; doubling < _failures && delay < _ceiling; ++doubling)
        delay *= 2;
    ++_failures;
    return std::min(delay, _ceiling);
}

} // namespace veltrane
