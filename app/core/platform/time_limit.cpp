#include "core/platform/time_limit.h"

#include <QCoroSignal>
#include <QPointer>
#include <QTimer>

TimeLimit::TimeLimit(std::shared_ptr<Progress> progress)
    : m_progress(std::move(progress))
{}

QCoro::Task<TimeLimit::Result> TimeLimit::run(Work work, std::chrono::milliseconds limit)
{
    const auto progress = std::make_shared<Progress>();
    // The runner owns itself: it lives until the work ends, however long the waiter stays.
    auto* runner = new TimeLimit(progress);
    const QPointer<TimeLimit> watched(runner);
    runner->start(std::move(work));
    if (!progress->done && watched) {
        // A coarse timer may end the wait up to 5 % before the limit.
        QTimer limitTimer;
        limitTimer.setTimerType(Qt::PreciseTimer);
        limitTimer.setSingleShot(true);
        QObject::connect(&limitTimer, &QTimer::timeout, runner, &TimeLimit::finished);
        limitTimer.start(limit);
        co_await qCoro(runner, &TimeLimit::finished);
        if (!progress->done) {
            co_return Result{Outcome::TimedOut, {}};
        }
    }
    co_return progress->error ? Result{Outcome::Failed, progress->error}
                              : Result{Outcome::Finished, {}};
}

QCoro::Task<void> TimeLimit::start(Work work)
{
    const QPointer<TimeLimit> self(this);
    const std::shared_ptr<Progress> progress = m_progress;
    try {
        if (work) {
            co_await work();
        }
    } catch (...) {
        progress->error = std::current_exception();
    }
    progress->done = true;
    if (!self) {
        co_return;
    }
    Q_EMIT finished();
    deleteLater();
}
