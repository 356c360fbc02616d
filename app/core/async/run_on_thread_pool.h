#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <type_traits>
#include <utility>

// Runs `work` on Qt's global thread pool and hands its result back as a future that the
// interface thread awaits: long reads and decodes never hold up the interface. `work` must not
// throw, and must touch nothing that the interface thread changes meanwhile.
template <class Work> QFuture<std::invoke_result_t<Work&>> runOnThreadPool(Work work)
{
    using Result = std::invoke_result_t<Work&>;
    const auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}
