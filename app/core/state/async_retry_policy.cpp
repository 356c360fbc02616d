/*
 * Doubles the wait from 200 ms with a cap: retry 1 gives 200 ms, retry 3 gives 800 ms, retry 6
 * onwards 6400 ms.
 */
#include "core/state/async_retry_policy.h"

#include <algorithm>

namespace {
constexpr std::chrono::milliseconds kFirstDelay{200};
constexpr std::chrono::milliseconds kLongestDelay{6400};
} // namespace

std::chrono::milliseconds AsyncRetryPolicy::standardDelay(int retry)
{
    std::chrono::milliseconds delay = kFirstDelay;
    for (int i = 1; i < retry && delay < kLongestDelay; ++i) {
        delay *= 2;
    }
    return std::min(delay, kLongestDelay);
}
