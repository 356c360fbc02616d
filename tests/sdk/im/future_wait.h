#pragma once

#include "im/im_result.h"

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QTimer>

namespace im::testing {

inline constexpr int kWaitTimedOut = -999;

// Runs the event loop until the SDK answer arrives; a missing answer reads as a failure with
// its own code, never as success.
template <typename T> ImResult<T> await(const QFuture<ImResult<T>>& future, int timeoutMs = 10000)
{
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<ImResult<T>> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        loop.exec();
    }
    if (!future.isFinished()) {
        return ImResult<T>::failure(kWaitTimedOut, QStringLiteral("no answer in time"));
    }
    return future.result();
}

} // namespace im::testing
