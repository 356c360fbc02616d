#pragma once

#include <chrono>
#include <functional>

// When an asynchronous holder computes its value again after a failure: up to `maxRetries`
// more attempts, each after the wait that `delayBefore` gives for it (1 for the first retry).
// The default retries nothing: a failure is the holder's answer unless the holder asks for more.
struct AsyncRetryPolicy {
    // 200 ms before the first retry, doubling with each further one up to 6.4 s.
    static std::chrono::milliseconds standardDelay(int retry);

    // Up to 10 more attempts with the standard delays, for a holder that wants them.
    static AsyncRetryPolicy standard() { return {.maxRetries = 10, .delayBefore = standardDelay}; }

    int maxRetries = 0;
    std::function<std::chrono::milliseconds(int retry)> delayBefore = standardDelay;
};
