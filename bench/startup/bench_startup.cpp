// Start-up cost of the real program against an empty Qt Quick Material window built with the
// same Qt (the floor), on the display the bench runs on (Xvfb or a desktop; offscreen works too).
// The floor draws with the renderer the program chooses on that display, so the ratios compare
// like with like; the floor drawn through OpenGL is measured beside it (`_opengl`), which on a
// display without a graphics driver is Mesa's software rasterizer.
// Every round starts, each as a process of its own:
//   - the empty window with a new home, to its first frame, and once more through OpenGL;
//   - the program with a new home, to its first frame and its consent screen, and then a second
//     launch that hands over to it;
//   - the empty window and the program once more, to their first frames, each with a new home
//     but with the shader caches (Mesa's and Qt's) that earlier launches of it filled, as on any
//     start after the first: `_warm` figures. A new home has empty caches, so without them a
//     first frame includes compiling every shader it draws with;
//   - the program with a new home that accepts the consent and signs in as the demo user with
//     three conversations, until its conversation list is drawn; once more made to draw through
//     OpenGL (`_opengl`), which on a display without a graphics driver is Mesa's software
//     rasterizer, where the program would otherwise draw with Qt Quick's software renderer;
//   - the program with a new home that opens the privacy policy over the consent screen.
// Resident memory is read from /proc after the screen has settled. `first_frame_cpu_ms` figures
// are the CPU time the process had used at its first frame: steadier than the wall clock on a
// busy machine. Printed, one `name value`
// line each: medians of the rounds, ratios of the program to the empty window, and whether Qt
// WebEngine was mapped at each point.
// Run it from a session with a Secret Service (scripts/with-session-bus) and a display.
// VARMESH_BENCH_PROGRAM measures another build of the program (e.g. one kept from before a change).
// Arguments (optional): rounds (default 3), settle time in ms before memory is read (default 2000).

#include "../local_server_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

const QString kDemoSignIn = QStringLiteral("+8613800138001 Varmesh123");

QString programPath()
{
    const QString other = qEnvironmentVariable("VARMESH_BENCH_PROGRAM");
    return other.isEmpty() ? QStringLiteral(VARMESH_PROGRAM) : other;
}

// One process of the bench, with the "bench: " lines it writes.
class Launch {
public:
    Launch(const QString& program, const QProcessEnvironment& env)
    {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        // VARMESH_BENCH_ERRORS names a directory for the launches' error output.
        const QString errors = qEnvironmentVariable("VARMESH_BENCH_ERRORS");
        static int launches = 0;
        m_process.setStandardErrorFile(
            errors.isEmpty()
                ? QProcess::nullDevice()
                : QDir(errors).filePath(QStringLiteral("launch-%1.err").arg(++launches)));
        m_clock.start();
        m_process.start(program, {});
    }

    ~Launch()
    {
        if (m_process.state() == QProcess::NotRunning) {
            return;
        }
        // The program signs out when asked to quit, so no token stays in the keyring.
        ::kill(pid_t(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(15000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Milliseconds from the start until the line "bench: <prefix>..." came; the rest of the line.
    std::optional<std::pair<qint64, QByteArray>> waitFor(const QByteArray& prefix,
                                                         int timeoutMs = 120000)
    {
        const QByteArray wanted = "bench: " + prefix;
        for (;;) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                if (line.startsWith(wanted)) {
                    return std::pair{m_clock.elapsed(), line.mid(wanted.size()).trimmed()};
                }
                if (line.startsWith("bench: failed")) {
                    std::fprintf(stderr, "%s\n", line.constData());
                    return std::nullopt;
                }
            }
            if (m_clock.elapsed() >= timeoutMs ||
                (m_process.state() == QProcess::NotRunning && !m_process.canReadLine())) {
                std::fprintf(stderr, "bench_startup: no \"%s\" from %s (%s)\n", wanted.constData(),
                             qPrintable(m_process.program()),
                             m_process.state() == QProcess::NotRunning ? "it ended" : "timed out");
                return std::nullopt;
            }
            m_process.waitForReadyRead(5);
        }
    }

    bool waitForExit(int timeoutMs = 60000) { return m_process.waitForFinished(timeoutMs); }
    qint64 elapsedMs() const { return m_clock.elapsed(); }
    int exitCode() const { return m_process.exitCode(); }

    // The resident memory of the running process; -1, with the reason on stderr, when it ended.
    qint64 residentKb()
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        if (m_process.state() == QProcess::NotRunning || !status.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "bench_startup: %s ended (%s, exit code %d)\n",
                         qPrintable(m_process.program()),
                         m_process.exitStatus() == QProcess::CrashExit ? "crashed" : "exited",
                         m_process.exitCode());
            return -1;
        }
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) {
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
            }
        }
        return -1;
    }

    bool maps(const QByteArray& library) const
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(m_process.processId()));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
    }

private:
    QProcess m_process;
    QElapsedTimer m_clock;
};

// A home of its own for one launch of the program: data, configuration and runtime directories.
class Home {
public:
    // `cache`, when given, is the cache directory instead of one of the home's own. The empty
    // window runs without the program's probe.
    explicit Home(const QProcessEnvironment& base, bool probe = true, const QString& cache = {})
        : m_env(base)
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("run")), QFileDevice::ReadOwner |
                                                                         QFileDevice::WriteOwner |
                                                                         QFileDevice::ExeOwner);
        m_env.insert(QStringLiteral("HOME"), m_dir.path());
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        m_env.insert(QStringLiteral("XDG_CACHE_HOME"),
                     cache.isEmpty() ? m_dir.filePath(QStringLiteral("cache")) : cache);
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
        if (probe) {
            m_env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VARMESH_STARTUP_PROBE));
        }
    }

    QProcessEnvironment env(const QString& key = {}, const QString& value = {}) const
    {
        QProcessEnvironment env = m_env;
        if (!key.isEmpty()) {
            env.insert(key, value);
        }
        return env;
    }

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
};

void settle(int ms)
{
    QThread::msleep(ms);
}

QString startServer(QProcess& server, const QString& dataDir)
{
    return startLocalServer(server, QStringLiteral(VARMESH_LOCALSERVER_PATH), dataDir);
}

double median(QList<double> values)
{
    if (values.isEmpty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2;
}

void print(const QByteArray& name, double value, int decimals = 0)
{
    std::printf("%s %.*f\n", name.constData(), decimals, value);
    std::fflush(stdout);
}

// A first frame's wall time and the CPU time the process had used by then.
struct FirstFrames {
    QList<double> ms, cpuMs;

    bool record(const std::optional<std::pair<qint64, QByteArray>>& frame)
    {
        if (!frame) {
            return false;
        }
        ms.append(double(frame->first));
        static const QRegularExpression cpuField(QStringLiteral("cpu-ms=(\\d+)"));
        cpuMs.append(cpuField.match(QString::fromLatin1(frame->second)).captured(1).toDouble());
        return true;
    }
};

struct Figures {
    FirstFrames emptyFirstFrame, firstFrame, emptyFirstFrameWarm, firstFrameWarm;
    FirstFrames emptyFirstFrameOpenGl;
    QList<double> emptyRssKb, emptyOpenGlRssKb;
    QList<double> consentMs, consentRssKb;
    QList<double> secondLaunchMs, secondLaunchPeakKb;
    QList<double> signedInMs, signedInRssKb, signedInOpenGlRssKb;
    QList<double> webPageRssKb;
    bool webEngineAtStart = false, webEngineSignedIn = false, webEngineSecondLaunch = false;
    bool webEngineOnWebPage = true;
    int failures = 0;
};

// Keeps a memory figure; one that could not be read is a failure of the round.
void record(Figures& figures, QList<double>& into, qint64 kb)
{
    if (kb < 0) {
        ++figures.failures;
    } else {
        into.append(double(kb));
    }
}

// `openGl`: the floor draws through OpenGL whatever the display offers.
void emptyWindow(Figures& figures, const QProcessEnvironment& base, int settleMs, bool openGl)
{
    const Home home(base, false);
    Launch empty(QStringLiteral(VARMESH_EMPTY_WINDOW),
                 openGl ? home.env(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("rhi"))
                        : home.env());
    FirstFrames& frames = openGl ? figures.emptyFirstFrameOpenGl : figures.emptyFirstFrame;
    if (!frames.record(empty.waitFor("first-frame"))) {
        ++figures.failures;
        return;
    }
    settle(settleMs);
    record(figures, openGl ? figures.emptyOpenGlRssKb : figures.emptyRssKb, empty.residentKb());
}

// The first frames of the empty window and of the program with the shader caches in `cache`
// (one for each), which earlier launches filled.
void warmFirstFrames(Figures& figures, const QProcessEnvironment& base, const QDir& cache)
{
    {
        const Home home(base, false, cache.filePath(QStringLiteral("empty")));
        Launch empty(QStringLiteral(VARMESH_EMPTY_WINDOW), home.env());
        if (!figures.emptyFirstFrameWarm.record(empty.waitFor("first-frame"))) {
            ++figures.failures;
        }
    }
    const Home home(base, true, cache.filePath(QStringLiteral("program")));
    Launch program(programPath(), home.env());
    // The consent screen's shaders go into the cache too.
    if (!figures.firstFrameWarm.record(program.waitFor("first-frame")) ||
        !program.waitFor("consent-screen")) {
        ++figures.failures;
    }
}

void consentAndSecondLaunch(Figures& figures, const QProcessEnvironment& base, int settleMs)
{
    const Home home(base);
    Launch program(programPath(), home.env());
    const auto frame = program.waitFor("first-frame");
    const auto consent = program.waitFor("consent-screen");
    if (!frame || !consent) {
        ++figures.failures;
        return;
    }
    figures.firstFrame.record(frame);
    figures.consentMs.append(consent->first);
    settle(settleMs);
    record(figures, figures.consentRssKb, program.residentKb());
    figures.webEngineAtStart |= program.maps("libQt6WebEngineCore");

    Launch second(programPath(), home.env());
    const auto exit = second.waitFor("exit");
    if (!exit || !second.waitForExit() || second.exitCode() != 0) {
        std::fprintf(stderr, "bench_startup: the second launch did not hand over\n");
        ++figures.failures;
        return;
    }
    figures.secondLaunchMs.append(second.elapsedMs());
    static const QRegularExpression exitLine(QStringLiteral("peak-kb=(\\d+) webengine=(\\d)"));
    const QRegularExpressionMatch match = exitLine.match(QString::fromLatin1(exit->second));
    figures.secondLaunchPeakKb.append(match.captured(1).toDouble());
    figures.webEngineSecondLaunch |= match.captured(2) == u"1";
}

// `openGl`: Qt Quick draws through OpenGL whatever the display offers (the scene graph's default
// back-end named), so the two figures tell what the program's own choice of renderer saves.
void signedIn(Figures& figures, const QProcessEnvironment& base, int settleMs, bool openGl)
{
    const Home home(base);
    QProcessEnvironment env = home.env(QStringLiteral("VARMESH_BENCH_SIGN_IN"), kDemoSignIn);
    if (openGl) {
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("rhi"));
    }
    Launch program(programPath(), env);
    const auto listed = program.waitFor("signed-in");
    if (!listed || listed->second.toInt() < 3) {
        std::fprintf(stderr, "bench_startup: the conversation list did not show three entries\n");
        ++figures.failures;
        return;
    }
    settle(settleMs);
    if (openGl) {
        record(figures, figures.signedInOpenGlRssKb, program.residentKb());
        return;
    }
    figures.signedInMs.append(listed->first);
    record(figures, figures.signedInRssKb, program.residentKb());
    figures.webEngineSignedIn |= program.maps("libQt6WebEngineCore");
}

void webPage(Figures& figures, const QProcessEnvironment& base, int settleMs)
{
    const Home home(base);
    Launch program(programPath(),
                   home.env(QStringLiteral("VARMESH_BENCH_OPEN_AGREEMENT"), QStringLiteral("1")));
    if (!program.waitFor("web-page-shown")) {
        ++figures.failures;
        return;
    }
    settle(settleMs);
    record(figures, figures.webPageRssKb, program.residentKb());
    figures.webEngineOnWebPage &= program.maps("libQt6WebEngineCore");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 3;
    const int settleMs = argc > 2 ? std::max(0, QByteArray(argv[2]).toInt()) : 2000;

    QTemporaryDir serverData;
    QProcess server;
    const QString baseUrl = startServer(server, serverData.path());
    if (baseUrl.isEmpty()) {
        std::fprintf(stderr, "bench_startup: the local server did not start\n");
        return 1;
    }
    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    base.insert(QStringLiteral("API_BASE_URL"), baseUrl);
    base.insert(QStringLiteral("COS_PUBLIC_BASE_URL"), baseUrl + QStringLiteral("/storage"));
    base.remove(QStringLiteral("LD_PRELOAD"));
    if (::getuid() == 0) {
        base.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    }

    QTemporaryDir warmCache;
    {
        // Fills the warm caches; its figures are not kept.
        Figures warmUp;
        warmFirstFrames(warmUp, base, QDir(warmCache.path()));
    }
    Figures figures;
    for (int round = 0; round < rounds; ++round) {
        emptyWindow(figures, base, settleMs, false);
        emptyWindow(figures, base, settleMs, true);
        consentAndSecondLaunch(figures, base, settleMs);
        warmFirstFrames(figures, base, QDir(warmCache.path()));
        signedIn(figures, base, settleMs, false);
        signedIn(figures, base, settleMs, true);
        webPage(figures, base, settleMs);
    }

    const double emptyRss = median(figures.emptyRssKb);
    const double consentRss = median(figures.consentRssKb);
    print("rounds", rounds);
    const auto printFirstFrames = [](const char* suffix, const FirstFrames& empty,
                                     const FirstFrames& program) {
        const auto name = [suffix](const char* figure) -> QByteArray {
            return QByteArray(figure) + suffix;
        };
        const double emptyMs = median(empty.ms);
        const double programMs = median(program.ms);
        print(name("first_frame_ms_empty"), emptyMs);
        print(name("first_frame_ms"), programMs);
        print(name("first_frame_ratio"), programMs / emptyMs, 2);
        print(name("first_frame_cpu_ms_empty"), median(empty.cpuMs));
        print(name("first_frame_cpu_ms"), median(program.cpuMs));
    };
    printFirstFrames("", figures.emptyFirstFrame, figures.firstFrame);
    printFirstFrames("_warm", figures.emptyFirstFrameWarm, figures.firstFrameWarm);
    print("first_frame_ms_empty_opengl", median(figures.emptyFirstFrameOpenGl.ms));
    print("first_frame_cpu_ms_empty_opengl", median(figures.emptyFirstFrameOpenGl.cpuMs));
    print("first_frame_cpu_ratio",
          median(figures.firstFrame.cpuMs) / median(figures.emptyFirstFrame.cpuMs), 2);
    print("consent_screen_ms", median(figures.consentMs));
    print("rss_empty_kb", emptyRss);
    print("rss_empty_kb_opengl", median(figures.emptyOpenGlRssKb));
    print("rss_start_kb", consentRss);
    print("rss_start_ratio", consentRss / emptyRss, 2);
    print("webengine_mapped_at_start", figures.webEngineAtStart);
    print("second_launch_ms", median(figures.secondLaunchMs));
    print("second_launch_peak_rss_kb", median(figures.secondLaunchPeakKb));
    print("webengine_mapped_second_launch", figures.webEngineSecondLaunch);
    print("signed_in_ms", median(figures.signedInMs));
    print("rss_signed_in_kb", median(figures.signedInRssKb));
    print("rss_signed_in_ratio", median(figures.signedInRssKb) / emptyRss, 2);
    print("rss_signed_in_kb_opengl", median(figures.signedInOpenGlRssKb));
    print("webengine_mapped_signed_in", figures.webEngineSignedIn);
    print("rss_web_page_kb", median(figures.webPageRssKb));
    print("webengine_mapped_on_web_page", figures.webEngineOnWebPage);
    print("failures", figures.failures);
    ::kill(pid_t(server.processId()), SIGTERM);
    server.waitForFinished(10000);
    return figures.failures == 0 ? 0 : 1;
}
