// The real host program, run as a user's desktop would run it: quit requests by signal, the
// window closed by the user, a second launch.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <csignal>
#include <unistd.h>

namespace {

QByteArray probeLine(const QByteArray& text)
{
    return QByteArrayLiteral("probe: ") + text;
}

class HostProcess {
public:
    // Without `captureErrors`, the program's stderr goes to the test's.
    explicit HostProcess(const QTemporaryDir& home, const QHash<QString, QString>& extraEnv = {},
                         bool captureErrors = false)
    {
        QDir(home.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(home.filePath(QStringLiteral("run")), QFileDevice::ReadOwner |
                                                                        QFileDevice::WriteOwner |
                                                                        QFileDevice::ExeOwner);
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
        m_process.setProcessChannelMode(captureErrors ? QProcess::SeparateChannels
                                                      : QProcess::ForwardedErrorChannel);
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

    bool maps(const QByteArray& library) const
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(m_process.processId()));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
    }

    // Waits for the next probe line starting with `prefix`; gives the rest of the line.
    std::optional<QByteArray> waitForLine(const QByteArray& prefix, int timeoutMs = 60000)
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

    qsizetype lineCount()
    {
        readLines();
        return m_lines.size();
    }

    bool sawLineAfter(qsizetype index, const QByteArray& line)
    {
        readLines();
        return m_lines.indexOf(probeLine(line), index) >= 0;
    }

    // The rest of the first probe line seen so far that starts with `prefix`.
    std::optional<QByteArray> lineStartingWith(const QByteArray& prefix)
    {
        readLines();
        for (const QByteArray& line : std::as_const(m_lines)) {
            if (line.startsWith(probeLine(prefix))) {
                return line.mid(probeLine(prefix).size());
            }
        }
        return std::nullopt;
    }

    // Milliseconds that a probe line starting with `prefix` reports, or -1 without one.
    qint64 reportedMs(const QByteArray& prefix)
    {
        const std::optional<QByteArray> value = lineStartingWith(prefix);
        return value ? value->toLongLong() : -1;
    }

    void signal(int signalNumber)
    {
        ::kill(static_cast<pid_t>(m_process.processId()), signalNumber);
    }

    // Waits until the process catches `signalNumber` (its SigCgt mask in /proc), so a signal sent
    // next reaches the program's handler rather than the default action, however slowly the
    // process loads its libraries.
    bool waitUntilCatching(int signalNumber, int timeoutMs = 60000)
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
    void twoLaunchesAtTheSameMomentLeaveOneRunning();
    void startUpThatFailsTellsTheUserAndEnds();
    void webEngineLoadsWithTheFirstWebPage();
    void cameraLibrariesLoadWithTheScanPage();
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

// The times below are counted inside the program from the start of the hand-shake. The host's
// own limit runs on a precise timer, so an end of the event loop before 6000 ms can only come
// from the application's answer.

void TestHostProcess::quitWaitsForTheAnswer()
{
    QTemporaryDir home;
    HostProcess host(home,
                     {{QStringLiteral("VARMESH_PROBE_QUIT_DELAY_MS"), QStringLiteral("300")}});
    QVERIFY(host.waitForLine("ready"));
    host.signal(SIGTERM);
    QVERIFY(host.msUntilFinished(60000) >= 0);
    QVERIFY(host.sawLine("before-quit"));
    const qint64 answer = host.reportedMs("answer-after=");
    QVERIFY2(answer >= 300 && answer < 3000, QByteArray::number(answer));
    const qint64 quit = host.reportedMs("quit-after=");
    QVERIFY2(quit >= answer && quit < 6000, QByteArray::number(quit));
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
    QVERIFY(host.msUntilFinished(60000) >= 0);
    QVERIFY(host.sawLine("before-quit"));
    // The application answers after its own 5 s limit, before the host's 6 s.
    const qint64 answer = host.reportedMs("answer-after=");
    QVERIFY2(answer >= 5000 && answer < 6000, QByteArray::number(answer));
    const qint64 quit = host.reportedMs("quit-after=");
    QVERIFY2(quit >= answer && quit < 6000, QByteArray::number(quit));
    QCOMPARE(host.process().exitCode(), 0);
}

void TestHostProcess::quitEndsAfterSixSecondsWithoutAnswer()
{
    QTemporaryDir home;
    HostProcess host(home, {{QStringLiteral("VARMESH_PROBE_QUIT_DELAY_MS"), QStringLiteral("-1")}});
    QVERIFY(host.waitForLine("ready"));
    host.signal(SIGTERM);
    QVERIFY(host.msUntilFinished(60000) >= 0);
    QVERIFY(!host.lineStartingWith("answer-after="));
    const qint64 quit = host.reportedMs("quit-after=");
    QVERIFY2(quit >= 6000 && quit < 15000, QByteArray::number(quit));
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
    QVERIFY(host.msUntilFinished(60000) >= 0);
    QVERIFY(host.sawLine("before-quit"));
    // Destroying the window starts the host's hand-shake, which the application answers at
    // once: its before-quit step has already run. The host ends its event loop on the answer,
    // where the application's own exit after 2 s would end the process without it.
    const qint64 answer = host.reportedMs("answer-after=");
    QVERIFY2(answer >= 0 && answer < 2000, QByteArray::number(answer));
    QVERIFY(host.lineStartingWith("quit-after="));
    QCOMPARE(host.process().exitCode(), 0);
}

void TestHostProcess::trayQuitEndsTheProcessAfterTwoSecondsWithoutTheHost()
{
    QTemporaryDir home;
    HostProcess host(home, {{QStringLiteral("VARMESH_PROBE_QUIT_DELAY_MS"), QStringLiteral("-1")}});
    QVERIFY(host.waitForLine("ready"));
    QElapsedTimer clock;
    clock.start();
    host.process().write("tray-quit\n");
    QVERIFY(host.waitForLine("tray-quit"));
    QVERIFY(host.msUntilFinished(60000) >= 0);
    // The host waits for an answer that never comes; the application ends itself 2 s after the
    // click (a precise timer), before the host's 6 s and without the host's end of the loop.
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(elapsed >= 2000 && elapsed < 6000, QByteArray::number(elapsed));
    QVERIFY(!host.lineStartingWith("quit-after="));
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
    QVERIFY(host.msUntilFinished(60000) >= 0);
    const qint64 quit = host.reportedMs("quit-after=");
    QVERIFY2(quit >= 0 && quit < 6000, QByteArray::number(quit));
    QCOMPARE(host.process().exitCode(), 0);
}

void TestHostProcess::quitBeforeTheEngineExistsEndsAtOnce()
{
    QTemporaryDir home;
    HostProcess host(home,
                     {{QStringLiteral("VARMESH_HOST_SETUP_DELAY_MS"), QStringLiteral("30000")}});
    QVERIFY(host.process().waitForStarted());
    QVERIFY(host.waitUntilCatching(SIGTERM));
    host.signal(SIGTERM);
    // Well before the window set-up, which is held back for 30 s.
    const qint64 elapsed = host.msUntilFinished(60000);
    QVERIFY2(elapsed >= 0 && elapsed < 20000, QByteArray::number(elapsed));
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
    QTRY_VERIFY(host.sawLine("active=0"));
    QCOMPARE(host.msUntilFinished(1000), -1);

    const qsizetype beforeReopen = host.lineCount();
    HostProcess second(home);
    QVERIFY(second.process().waitForFinished(60000));
    QCOMPARE(second.process().exitCode(), 0);
    QVERIFY(!second.sawLine("ready"));
    // It handed over before the interface was loaded.
    QVERIFY(second.sawLine("exit application=0 webengine=0"));
    QCOMPARE(host.waitForLine("visible="), std::optional<QByteArray>("1"));
    // The window service follows the window that the host brought back.
    QTRY_VERIFY_WITH_TIMEOUT(host.sawLineAfter(beforeReopen, "active=1"), 60000);

    // Reopening while the window is shown changes nothing.
    HostProcess third(home);
    QVERIFY(third.process().waitForFinished(60000));
    QCOMPARE(third.process().exitCode(), 0);
    QCOMPARE(host.waitForLine("visible=", 1000), std::nullopt);
}

void TestHostProcess::twoLaunchesAtTheSameMomentLeaveOneRunning()
{
    QTemporaryDir home;
    // Each launch opens its reopen socket late, so both look for a running program before
    // either answers.
    const QHash<QString, QString> slowSocket{
        {QStringLiteral("VARMESH_PROBE_LISTEN_DELAY_MS"), QStringLiteral("500")}};
    HostProcess first(home, slowSocket);
    HostProcess second(home, slowSocket);
    QTRY_VERIFY_WITH_TIMEOUT(first.process().state() == QProcess::NotRunning ||
                                 second.process().state() == QProcess::NotRunning,
                             60000);
    HostProcess& ended = first.process().state() == QProcess::NotRunning ? first : second;
    HostProcess& running = &ended == &first ? second : first;
    QCOMPARE(ended.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(ended.process().exitCode(), 0);
    QVERIFY(!ended.sawLine("ready"));
    QVERIFY(running.waitForLine("ready"));
    QCOMPARE(running.process().state(), QProcess::Running);

    // The one that runs answers a later launch.
    HostProcess third(home);
    QVERIFY(third.process().waitForFinished(60000));
    QCOMPARE(third.process().exitCode(), 0);
    QVERIFY(!third.sawLine("ready"));
    QCOMPARE(running.process().state(), QProcess::Running);
}

void TestHostProcess::startUpThatFailsTellsTheUserAndEnds()
{
    QTemporaryDir home;
    // No directory can be made below /dev/null, so the preference store cannot be opened.
    HostProcess host(home, {{QStringLiteral("XDG_DATA_HOME"), QStringLiteral("/dev/null/x")}},
                     true);
    QVERIFY(host.process().waitForFinished(60000));
    QCOMPARE(host.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.process().exitCode(), 1);
    const QByteArray errors = host.process().readAllStandardError();
    QVERIFY2(errors.contains("Varmesh cannot start. Cannot open the preference store"),
             errors.constData());
    QVERIFY(!host.sawLine("ready"));
}

// Qt WebEngine is a large library: a start that shows no web page leaves it unloaded, and the
// first page loads it and shows its content. Leaving the page destroys the web view; the program
// goes on and quits normally.
void TestHostProcess::webEngineLoadsWithTheFirstWebPage()
{
    QTemporaryDir home;
    QTemporaryDir pages;
    for (const QString& language :
         {QStringLiteral("en"), QStringLiteral("zh"), QStringLiteral("ru")}) {
        QVERIFY(QDir(pages.path()).mkpath(language));
        QFile page(pages.filePath(language + QStringLiteral("/privacy-policy.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><head><title>Test policy</title></head><body>Policy</body></html>");
    }
    QHash<QString, QString> env{
        {QStringLiteral("AGREEMENTS_BASE_URL"), QUrl::fromLocalFile(pages.path()).toString()}};
    if (::getuid() == 0) {
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    }
    HostProcess host(home, env);
    QVERIFY(host.waitForLine("ready"));
    QVERIFY(!host.maps("libQt6WebEngineCore"));

    host.process().write("open-privacy-policy\n");
    QCOMPARE(host.waitForLine("web-title=", 180000), std::optional<QByteArray>("Test policy"));
    QVERIFY(host.maps("libQt6WebEngineCore"));

    host.process().write("leave-web-page\n");
    QVERIFY(host.waitForLine("web-closed"));
    QVERIFY(host.waitUntilCatching(SIGTERM));
    host.signal(SIGTERM);
    QVERIFY(host.msUntilFinished(60000) >= 0);
    QCOMPARE(host.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.process().exitCode(), 0);
}

// Qt Multimedia (with its audio libraries) and the QR decoder are the scan page's alone.
void TestHostProcess::cameraLibrariesLoadWithTheScanPage()
{
    QTemporaryDir home;
    // GStreamer scans its plug-ins in a child process of its own, which would inherit the probe
    // (and the sanitizer runtime) through LD_PRELOAD; scanned in the program, into a registry of
    // this home, nothing else runs the probe.
    HostProcess host(home,
                     {{QStringLiteral("GST_REGISTRY_FORK"), QStringLiteral("no")},
                      {QStringLiteral("GST_REGISTRY"), home.filePath(QStringLiteral("gst.bin"))}});
    QVERIFY(host.waitForLine("ready"));
    for (const char* library : {"libQt6Multimedia", "libZXing", "libpulse"}) {
        QVERIFY2(!host.maps(library), library);
    }

    host.process().write("open-scan-page\n");
    QVERIFY(host.waitForLine("scan-page-shown", 60000));
    QVERIFY(host.maps("libQt6Multimedia"));
    QVERIFY(host.maps("libZXing"));
}

QTEST_GUILESS_MAIN(TestHostProcess)
#include "tst_host_process.moc"
