#pragma once

#include "im/im_codes.h"
#include "im/im_result.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>

// The answer of one SDK call. A future that ends without an answer (the program is tearing
// down its event queue) reads as a cancelled call.
template <typename T> QCoro::Task<im::ImResult<T>> awaitImResult(QFuture<im::ImResult<T>> future)
{
    co_await qCoro(future).waitForFinished();
    if (future.isCanceled() || future.resultCount() == 0) {
        co_return im::ImResult<T>::failure(im::code::kCancelled,
                                           QStringLiteral("the SDK answer was dropped"));
    }
    co_return future.result();
}
