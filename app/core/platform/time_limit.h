#pragma once

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

// Waits for a piece of asynchronous work for at most a time limit. Work still running when the
// limit passes is not cancelled: it goes on by itself and its outcome is dropped.
class TimeLimit final : public QObject {
    Q_OBJECT

public:
    enum class Outcome { Finished, Failed, TimedOut };

    struct Result {
        Outcome outcome = Outcome::Finished;
        // What the work threw, for Failed.
        std::exception_ptr error;
    };

    using Work = std::function<QCoro::Task<void>()>;

    static QCoro::Task<Result> run(Work work, std::chrono::milliseconds limit);

Q_SIGNALS:
    void finished();

private:
    // Shared by the runner and the waiter, so either may be gone first.
    struct Progress {
        bool done = false;
        std::exception_ptr error;
    };

    explicit TimeLimit(std::shared_ptr<Progress> progress);

    QCoro::Task<void> start(Work work);

    std::shared_ptr<Progress> m_progress;
};
