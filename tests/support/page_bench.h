#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTimer>
#include <QWheelEvent>
#include <QtGlobal>

#include <ctime>
#include <functional>
#include <optional>

// What the benchmarks of pages share: frames rendered as soon as they are asked for, and the
// process's resident memory.
namespace page_bench {

// Offscreen unless QT_QPA_PLATFORM says otherwise (xcb under Xvfb), rendered on this thread (the
// basic render loop) without the platform's update timer (5 ms), so a frame time is the
// program's work and not a wait. Call before the application object exists.
inline void renderFramesAtOnce()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    if (qEnvironmentVariableIsEmpty("QSG_RENDER_LOOP")) {
        qputenv("QSG_RENDER_LOOP", "basic");
    }
}

// The resident memory in KiB, or -1 when it cannot be read.
inline qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

// The CPU time every thread of the process has used, in milliseconds.
inline double processCpuMs()
{
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return double(time.tv_sec) * 1000.0 + double(time.tv_nsec) / 1e6;
}

// The CPU time this thread has used, in microseconds.
inline qint64 threadCpuMicros()
{
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return qint64(time.tv_sec) * 1'000'000 + time.tv_nsec / 1000;
}

// Moves the view once per frame with `move` (false when there is nothing left to move) and
// measures, in microseconds, the time from each move to the swap of the frame that shows it;
// `afterFrame` runs after each of those frames. None when the moves did not end in `timeoutMs`.
// `cpuMicros`, when given, gets the CPU time this thread spent on each of those frames (the
// frames are rendered on this thread): what a busy machine does not stretch.
inline std::optional<QList<qint64>> frameTimes(QQuickWindow& window,
                                               const std::function<bool()>& move,
                                               const std::function<void()>& afterFrame,
                                               int timeoutMs, QList<qint64>* cpuMicros = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    QList<qint64> micros;
    qint64 movedAt = -1;
    qint64 movedAtCpu = 0;
    QEventLoop moving;
    // Ends the frame and step connections before what they use goes.
    QObject context;
    const auto step = [&] {
        movedAt = clock.nsecsElapsed();
        movedAtCpu = threadCpuMicros();
        if (!move()) {
            moving.exit(0);
        }
    };
    QObject::connect(&window, &QQuickWindow::frameSwapped, &context, [&] {
        if (movedAt < 0) {
            return;
        }
        micros.append((clock.nsecsElapsed() - movedAt) / 1000);
        if (cpuMicros != nullptr) {
            cpuMicros->append(threadCpuMicros() - movedAtCpu);
        }
        movedAt = -1;
        afterFrame();
        QTimer::singleShot(0, &context, step);
    });
    QTimer::singleShot(timeoutMs, &moving, [&] { moving.exit(1); });
    QTimer::singleShot(0, &context, step);
    if (moving.exec() != 0) {
        return std::nullopt;
    }
    return micros;
}

// Turns the mouse wheel over the middle of `item` by `notches` (positive: towards the user, so
// the content moves up), as the platform delivers a wheel without a touchpad's pixel delta. The
// event carries a time that grows with each turn, as the platform's do: a view takes its speed
// from the time between turns and ignores a turn without time.
inline void turnWheel(QQuickWindow& window, QQuickItem* item, int notches)
{
    static QElapsedTimer clock;
    static quint64 lastStamp = 0;
    if (!clock.isValid()) {
        clock.start();
    }
    lastStamp = qMax(lastStamp + 1, quint64(clock.elapsed()) + 1);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QWheelEvent wheel(centre, window.mapToGlobal(centre), QPoint(), QPoint(0, -120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    wheel.setTimestamp(lastStamp);
    QCoreApplication::sendEvent(&window, &wheel);
}

// Counts the delegates a view makes, by a property only they have: those made and those alive.
class DelegateCount {
public:
    DelegateCount(QQuickItem* view, const char* property)
        : m_content(view->property("contentItem").value<QQuickItem*>())
        , m_property(property)
    {
        collect();
    }

    void collect()
    {
        for (QQuickItem* child : m_content->childItems()) {
            if (child->property(m_property).isValid() && !m_alive.contains(child)) {
                m_alive.insert(child);
                ++m_created;
                QObject::connect(child, &QObject::destroyed, &m_tracking,
                                 [this, child] { m_alive.remove(child); });
            }
        }
    }

    int created() const { return m_created; }
    qsizetype alive() const { return m_alive.size(); }

private:
    QQuickItem* m_content;
    const char* m_property;
    QSet<QObject*> m_alive;
    int m_created = 0;
    // Goes before `m_alive` does, and with it the connections that change it.
    QObject m_tracking;
};

} // namespace page_bench
