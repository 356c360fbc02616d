#pragma once

#include "im/im_result.h"

#include <QFuture>
#include <QTest>

namespace im::testing {

inline constexpr int kWaitTimedOut = -999;

// Spins the event loop until the SDK answer arrives; a missing answer reads as a failure
// with its own code, never as success.
template <typename T> ImResult<T> await(const QFuture<ImResult<T>>& future, int timeoutMs = 10000) {
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs)) {
        return ImResult<T>::failure(kWaitTimedOut, QStringLiteral("no answer in time"));
    }
    return future.result();
}

} // namespace im::testing
