#include "core/platform/time_limit.h"

#include <QCoroSignal>
#include <QPointer>
#include <QTimer>

struct TimeLimit::Progress {
    bool done = false;
    std::exception_ptr error;
    // The object the wait listens on, while the wait lasts.
    QPointer<TimeLimit> waiter;
    // The wait has been told to end. It is told once: a second delivery could reach the wait
    // after it ended.
    bool settled = false;

    void settle()
    {
        if (settled || !waiter) {
            return;
        }
        settled = true;
        Q_EMIT waiter->finished();
    }
};

QCoro::Task<TimeLimit::Result> TimeLimit::run(Work work, std::chrono::milliseconds limit)
{
    const auto progress = std::make_shared<Progress>();
    // The signal that ends the wait is delivered later, to this object; it is deleted only after
    // the wait has ended, so that delivery can never be dropped with it.
    auto* waiter = new TimeLimit();
    progress->waiter = waiter;
    runWork(std::move(work), progress);
    if (!progress->done) {
        // A coarse timer may end the wait up to 5 % before the limit.
        QTimer limitTimer;
        limitTimer.setTimerType(Qt::PreciseTimer);
        limitTimer.setSingleShot(true);
        QObject::connect(&limitTimer, &QTimer::timeout, waiter,
                         [progress]() { progress->settle(); });
        limitTimer.start(limit);
        co_await qCoro(waiter, &TimeLimit::finished);
    }
    waiter->deleteLater();
    if (!progress->done) {
        co_return Result{Outcome::TimedOut, {}};
    }
    co_return progress->error ? Result{Outcome::Failed, progress->error}
                              : Result{Outcome::Finished, {}};
}

QCoro::Task<void> TimeLimit::runWork(Work work, std::shared_ptr<Progress> progress)
{
    try {
        if (work) {
            co_await work();
        }
    } catch (...) {
        progress->error = std::current_exception();
    }
    progress->done = true;
    progress->settle();
}
