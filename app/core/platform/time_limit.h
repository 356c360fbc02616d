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
    // The work ended or the limit passed.
    void finished();

private:
    // Shared by the work and the wait, so either may be gone first.
    struct Progress;

    TimeLimit() = default;

    static QCoro::Task<void> runWork(Work work, std::shared_ptr<Progress> progress);
};
