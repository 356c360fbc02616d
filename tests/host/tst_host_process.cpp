// The real host program, run as a user's desktop would run it: quit requests by signal, the
// window closed by the user, a second launch.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

QByteArray probeLine(const QByteArray& text)
{
    return QByteArrayLiteral("probe: ") + text;
}

class HostProcess {
public:
    explicit HostProcess(const QTemporaryDir& home, const QHash<QString, QString>& extraEnv = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(HOST_PROBE_PRELOAD));
        for (auto it = extraEnv.begin(); it != extraEnv.end(); ++it) {
            env.insert(it.key(), it.value());
        }
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(HOST_PROGRAM), {});
    }

    ~HostProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    QProcess& process() { return m_process; }

    // Waits for the next probe line starting with `prefix`; gives the rest of the line.
    std::optional<QByteArray> waitForLine(const QByteArray& prefix, int timeoutMs = 15000)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            readLines();
            while (m_next < m_lines.size()) {
                const QByteArray& line = m_lines.at(m_next++);
                if (line.startsWith(probeLine(prefix))) {
                    return line.mid(probeLine(prefix).size());
                }
            }
            if (m_process.state() == QProcess::NotRunning || timer.elapsed() >= timeoutMs) {
                return std::nullopt;
            }
            m_process.waitForReadyRead(50);
        }
    }

    bool sawLine(const QByteArray& line)
    {
        readLines();
        return m_lines.contains(probeLine(line));
    }

    void signal(int signalNumber)
    {
        ::kill(static_cast<pid_t>(m_process.processId()), signalNumber);
    }

    // Waits until the process catches `signalNumber` (its SigCgt mask in /proc), so a signal sent
    // next reaches the program's handler rather than the default action, however slowly the
    // process loads its libraries.
    bool waitUntilCatching(int signalNumber, int timeoutMs = 30000)
    {
        const QString statusPath = QStringLiteral("/proc/%1/status").arg(m_process.processId());
        const quint64 bit = quint64(1) << (signalNumber - 1);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs && m_process.state() == QProcess::Running) {
            QFile status(statusPath);
            if (status.open(QIODevice::ReadOnly)) {
                for (const QByteArray& line : status.readAll().split('\n')) {
                    if (line.startsWith("SigCgt:") &&
                        (line.mid(7).trimmed().toULongLong(nullptr, 16) & bit)) {
                        return true;
                    }
                }
            }
            QTest::qWait(20);
        }
        return false;
    }

    // Milliseconds until the process ends, or -1 when it is still running after `timeoutMs`.
    qint64 msUntilFinished(int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        if (!m_process.waitForFinished(timeoutMs)) {
            return -1;
        }
        return timer.elapsed();
    }

private:
    void readLines()
    {
        while (m_process.canReadLine()) {
            m_lines.append(m_process.readLine().trimmed());
        }
    }

    QProcess m_process;
    QList<QByteArray> m_lines;
    qsizetype m_next = 0;
};

} // namespace

class TestHostProcess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hostSetsTheFullSizeAndTheAppTheCompactOne();
    void quitWaitsForTheAnswer();
    void signOutLongerThanFiveSecondsIsCutShort();
    void quitEndsAfterSixSecondsWithoutAnswer();
    void trayQuitEndsThroughTheHandShake();
    void trayQuitEndsTheProcessAfterTwoSecondsWithoutTheHost();
    void secondQuitRequestEndsAtOnce();
    void quitBeforeTheEngineExistsEndsAtOnce();
    void closingTheWindowKeepsRunningAndSecondLaunchReopens();
};

void TestHostProcess::hostSetsTheFullSizeAndTheAppTheCompactOne()
{
    QTemporaryDir home;
    HostProcess host(home);
    const auto hostSize = host.waitForLine("host-size=");
    QVERIFY(hostSize);
    QCOMPARE(*hostSize, QByteArray("1280x800 min=1280x800"));
    // Signed out, the application makes the window compact.
    const auto size = host.waitForLine("size=");
    QVERIFY(size);
    QCOMPARE(*size, QByteArray("400x560 min=360x520"));
    QVERIFY(host.waitForLine("ready"));
}

void TestHostProcess::quitWaitsForTheAnswer()
{
    QTemporaryDir home;
    HostProcess host(home,
                     {{QStringLiteral("VARMESH_PROBE_QUIT_DELAY_MS"), QStringLiteral("300")}});
    QVERIFY(host.waitForLine("ready"));
    host.signal(SIGTERM);
    const qint64 elapsed = host.msUntilFinished(5000);
    QVERIFY2(elapsed >= 250 && elapsed < 2500, QByteArray::number(elapsed));
    QVERIFY(host.sawLine("before-quit"));
    QCOMPARE(host.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.process().exitCode(), 0);
}

void TestHostProcess::signOutLongerThanFiveSecondsIsCutShort()
{
    QTemporaryDir home;
    HostProcess host(home,
                     {{QStringLiteral("VARMESH_PROBE_QUIT_DELAY_MS"), QStringLiteral("30000")}});
    QVERIFY(host.waitForLine("ready"));
    host.signal(SIGTERM);
    // The application answers after its own 5 s limit (its coarse timer may fire up to 5 %
    // early), before the host's 6 s.
    const qint64 elapsed = host.msUntilFinished(12000);
    QVERIFY2(elapsed >= 4700 && elapsed < 5900, QByteArray::number(elapsed));
    QVERIFY(host.sawLine("before-quit"));
    QCOMPARE(host.process().exitCode(), 0);
}

void TestHostProcess::quitEndsAfterSixSecondsWithoutAnswer()
{
    QTemporaryDir home;
    HostProcess host(home, {{QStringLiteral("VARMESH_PROBE_QUIT_DELAY_MS"), QStringLiteral("-1")}});
    QVERIFY(host.waitForLine("ready"));
    host.signal(SIGTERM);
    const qint64 elapsed = host.msUntilFinished(12000);
    QVERIFY2(elapsed >= 5900 && elapsed < 9000, QByteArray::number(elapsed));
    QCOMPARE(host.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.process().exitCode(), 0);
}

void TestHostProcess::trayQuitEndsThroughTheHandShake()
{
    QTemporaryDir home;
    HostProcess host(home);
    QVERIFY(host.waitForLine("ready"));
    host.process().write("tray-quit\n");
    QVERIFY(host.waitForLine("tray-quit"));
    // Destroying the window starts the host's hand-shake, which the application answers at
    // once: its before-quit step has already run.
    const qint64 elapsed = host.msUntilFinished(5000);
    QVERIFY2(elapsed >= 0 && elapsed < 1500, QByteArray::number(elapsed));
    QVERIFY(host.sawLine("before-quit"));
    QCOMPARE(host.process().exitCode(), 0);
}

void TestHostProcess::trayQuitEndsTheProcessAfterTwoSecondsWithoutTheHost()
{
    QTemporaryDir home;
    HostProcess host(home, {{QStringLiteral("VARMESH_PROBE_QUIT_DELAY_MS"), QStringLiteral("-1")}});
    QVERIFY(host.waitForLine("ready"));
    host.process().write("tray-quit\n");
    QVERIFY(host.waitForLine("tray-quit"));
    // The host waits for an answer that never comes; the application ends itself after 2 s.
    const qint64 elapsed = host.msUntilFinished(8000);
    QVERIFY2(elapsed >= 1800 && elapsed < 4000, QByteArray::number(elapsed));
    QCOMPARE(host.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.process().exitCode(), 0);
}

void TestHostProcess::secondQuitRequestEndsAtOnce()
{
    QTemporaryDir home;
    HostProcess host(home, {{QStringLiteral("VARMESH_PROBE_QUIT_DELAY_MS"), QStringLiteral("-1")}});
    QVERIFY(host.waitForLine("ready"));
    host.signal(SIGTERM);
    QVERIFY(host.waitForLine("call=prepareQuit"));
    QCOMPARE(host.msUntilFinished(500), -1);
    host.signal(SIGINT);
    const qint64 elapsed = host.msUntilFinished(5000);
    QVERIFY2(elapsed >= 0 && elapsed < 1500, QByteArray::number(elapsed));
    QCOMPARE(host.process().exitCode(), 0);
}

void TestHostProcess::quitBeforeTheEngineExistsEndsAtOnce()
{
    QTemporaryDir home;
    HostProcess host(home,
                     {{QStringLiteral("VARMESH_HOST_SETUP_DELAY_MS"), QStringLiteral("10000")}});
    QVERIFY(host.process().waitForStarted());
    QVERIFY(host.waitUntilCatching(SIGTERM));
    host.signal(SIGTERM);
    const qint64 elapsed = host.msUntilFinished(5000);
    QVERIFY2(elapsed >= 0 && elapsed < 1500, QByteArray::number(elapsed));
    QCOMPARE(host.process().exitCode(), 0);
    QVERIFY(!host.sawLine("ready"));
}

void TestHostProcess::closingTheWindowKeepsRunningAndSecondLaunchReopens()
{
    QTemporaryDir home;
    HostProcess host(home);
    QVERIFY(host.waitForLine("ready"));
    host.process().write("close\n");
    QCOMPARE(host.waitForLine("visible="), std::optional<QByteArray>("0"));
    QCOMPARE(host.msUntilFinished(1000), -1);

    HostProcess second(home);
    QVERIFY(second.process().waitForFinished(10000));
    QCOMPARE(second.process().exitCode(), 0);
    QVERIFY(!second.sawLine("ready"));
    QCOMPARE(host.waitForLine("visible="), std::optional<QByteArray>("1"));

    // Reopening while the window is shown changes nothing.
    HostProcess third(home);
    QVERIFY(third.process().waitForFinished(10000));
    QCOMPARE(host.waitForLine("visible=", 1000), std::nullopt);
}

QTEST_GUILESS_MAIN(TestHostProcess)
#include "tst_host_process.moc"
