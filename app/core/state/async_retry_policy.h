#pragma once

#include <chrono>
#include <functional>

// When an asynchronous holder computes its value again after a failure: up to `maxRetries`
// more attempts, each after the wait that `delayBefore` gives for it (1 for the first retry).
struct AsyncRetryPolicy {
    // 200 ms before the first retry, doubling with each further one up to 6.4 s.
    static std::chrono::milliseconds standardDelay(int retry);

    int maxRetries = 10;
    std::function<std::chrono::milliseconds(int retry)> delayBefore = standardDelay;
};
