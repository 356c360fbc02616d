/*
 * Exercises the log from the calls a program makes down to the printed lines. AppLogger filters a
 * record, the printer turns it into a box of text lines, and CapturedLog keeps those lines for the
 * tests to search. The captured output is shared by the whole process, so it is installed once and
 * emptied before each test. Two tests go below AppLogger and use the printer or a writer directly.
 */
#include "app/core/logger/captured_log.h"
#include "core/logger/app_logger.h"
#include "core/logger/pretty_log_printer.h"

#include <QRegularExpression>
#include <QTest>

#include <stdexcept>

namespace {

// The lines of the box that hold stack frames.
QStringList frameLines(const QStringList& lines)
{
    // A frame line is recognised by its number after the box edge, as in "│ #0 ", so message and
    // time lines do not count.
    static const QRegularExpression frame(QStringLiteral("│ #\\d+ "));
    QStringList frames;
    for (const QString& line : lines) {
        if (frame.match(line).hasMatch()) {
            frames.append(line);
        }
    }
    return frames;
}

// Removes the color sequences, which are an escape character, "[", digits or semicolons, and "m".
// Without this, a comparison anchored at the start of a line would meet the color code before the
// box edge.
QString stripColors(QString line)
{
    static const QRegularExpression ansi(QStringLiteral("\x1b\\[[0-9;]*m"));
    return line.remove(ansi);
}

// Deep enough that the stack has more frames than any record shows.
__attribute__((noinline)) void logFromDepth(int depth, bool withError)
{
    // Counts down to 0 and logs there, so depth 12 puts 13 frames of this function on the stack.
    // That is more than the 8 frames the longest record may show.
    if (depth > 0) {
        logFromDepth(depth - 1, withError);
        return;
    }
    if (withError) {
        AppLogger::w(QStringLiteral("deep warning"), std::runtime_error("deep cause"));
    } else {
        AppLogger::w(QStringLiteral("deep warning"));
    }
}

} // namespace

class AppLoggerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }
    void init() { CapturedLog::install().clear(); }

    void onlyWarningsAndErrorsAreWritten()
    {
        // The attached error does not lift a debug record over the threshold.
        AppLogger::d(QStringLiteral("debug line"), std::runtime_error("ignored"));
        AppLogger::i(QStringLiteral("info line"));
        QVERIFY(CapturedLog::install().lines().isEmpty());
        QVERIFY(!AppLogger::isEnabled(LogLevel::debug));
        QVERIFY(!AppLogger::isEnabled(LogLevel::info));
        QVERIFY(AppLogger::isEnabled(LogLevel::warning));
        QVERIFY(AppLogger::isEnabled(LogLevel::fatal));

        AppLogger::w(QStringLiteral("warning line"));
        AppLogger::e(QStringLiteral("error line"));
        QVERIFY(CapturedLog::install().contains(QStringLiteral("warning line")));
        QVERIFY(CapturedLog::install().contains(QStringLiteral("error line")));
    }

    void recordIsABoxWithTimeAndMessage()
    {
        AppLogger::w(QStringLiteral("first\nsecond"));
        QStringList lines;
        for (const QString& line : CapturedLog::install().lines()) {
            lines.append(stripColors(line));
        }
        // One corner and 99 dashes make a line of 100 characters, the width with default settings.
        QCOMPARE(lines.first(), QChar(u'┌') + QString(99, QChar(u'─')));
        QCOMPARE(lines.last(), QChar(u'└') + QString(99, QChar(u'─')));
        // Expects the clock time with milliseconds, then in brackets a signed duration with
        // microseconds, for example "│ 12:34:56.789 (+0:00:01.234567)".
        static const QRegularExpression time(QStringLiteral(
            "^│ \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\(\\+\\d+:\\d\\d:\\d\\d\\.\\d{6}\\)$"));
        QVERIFY(std::any_of(lines.begin(), lines.end(),
                            [](const QString& line) { return time.match(line).hasMatch(); }));
        // A message with a line break becomes two box lines, and both carry the edge and the
        // emoji.
        QVERIFY(lines.contains(QStringLiteral("│ ⚠️ first")));
        QVERIFY(lines.contains(QStringLiteral("│ ⚠️ second")));
        // Looks at the raw line, because the copies above have lost their colors.
        QVERIFY(
            CapturedLog::install().lines().first().startsWith(QStringLiteral("\x1b[38;5;208m")));
    }

    void framesAreTheCallersAndLimited_data()
    {
        QTest::addColumn<bool>("withError");
        QTest::addColumn<int>("expectedFrames");
        QTest::newRow("without an error: 2 frames") << false << 2;
        QTest::newRow("with an error: 8 frames") << true << 8;
    }

    void framesAreTheCallersAndLimited()
    {
        QFETCH(bool, withError);
        QFETCH(int, expectedFrames);
        logFromDepth(12, withError);
        const QStringList frames = frameLines(CapturedLog::install().lines());
        QCOMPARE(frames.size(), expectedFrames);
        // The record must start at the code that logged, so the logger's own frames have to be cut
        // off before the limit is applied.
        QVERIFY2(!frames.first().contains(QLatin1String("AppLogger::")),
                 qPrintable(frames.first()));
        QVERIFY2(!frames.first().contains(QLatin1String("LogWriter::")),
                 qPrintable(frames.first()));
        QCOMPARE(CapturedLog::install().contains(QStringLiteral("deep cause")), withError);
    }

    void givenStackTraceIsUsed()
    {
        // Taken in this function, whereas the record below is logged from inside logFromDepth. The
        // two traces therefore begin at different places.
        const LogStackTrace captured = LogStackTrace::current();
        logFromDepth(0, false);
        const QStringList ownFrames = frameLines(CapturedLog::install().lines());
        CapturedLog::install().clear();
        AppLogger::w(QStringLiteral("with a given trace"), {}, captured);
        const QStringList givenFrames = frameLines(CapturedLog::install().lines());
        // A given trace is limited in the same way as an own one: 2 frames, as there is no error.
        QCOMPARE(givenFrames.size(), 2);
        QVERIFY(givenFrames != ownFrames);
    }

    void errorsOfEveryKindAreDescribed()
    {
        AppLogger::e(QStringLiteral("a"), QStringLiteral("text error"));
        AppLogger::e(QStringLiteral("b"),
                     std::make_exception_ptr(std::invalid_argument("captured")));
        // An int is not a std::exception and has no what() to print, so the generic description is
        // expected.
        AppLogger::e(QStringLiteral("c"), std::make_exception_ptr(42));
        const QString log = CapturedLog::install().text();
        QVERIFY(log.contains(QStringLiteral("text error")));
        QVERIFY(log.contains(QStringLiteral("captured")));
        QVERIFY(log.contains(QStringLiteral("unknown error")));
    }

    void printerSettingsAreHonoured()
    {
        PrettyLogPrinter::Settings settings;
        settings.colors = false;
        settings.emojis = false;
        settings.printTime = false;
        settings.lineLength = 20;
        LogRecord record;
        record.level = LogLevel::error;
        record.message = QStringLiteral("plain");
        // With colors, emojis and time switched off, and neither an error nor a trace in the
        // record, three lines remain. A length of 20 gives one corner and 19 dashes.
        const QStringList lines = PrettyLogPrinter(settings).format(record);
        QCOMPARE(lines,
                 (QStringList{QChar(u'┌') + QString(19, QChar(u'─')), QStringLiteral("│ plain"),
                              QChar(u'└') + QString(19, QChar(u'─'))}));
    }

    void initTwiceIsAProgrammingError()
    {
        // initTestCase has already initialised the logger through CapturedLog, so this is the
        // second call.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, AppLogger::init());
    }

    void aFailingOutputNeverReachesTheCaller()
    {
        // A writer of its own shows that the exception leaves LogWriter::write. Swallowing it is
        // therefore the task of AppLogger, which the second half checks.
        LogWriter writer(AppLogFilter(), PrettyLogPrinter(),
                         [](const QString&) { throw std::runtime_error("disk full"); });
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            writer.write(LogLevel::error, QStringLiteral("x"), {}, std::nullopt));
        CapturedLog::install().setFailing(true);
        AppLogger::e(QStringLiteral("lost"), std::runtime_error("cause"));
        // The flag belongs to the shared log and clear() does not reset it, so it is switched back
        // here. The next record then shows that one failed write does not silence the logger.
        CapturedLog::install().setFailing(false);
        AppLogger::e(QStringLiteral("written again"));
        QVERIFY(CapturedLog::install().contains(QStringLiteral("written again")));
    }
};

QTEST_GUILESS_MAIN(AppLoggerTest)
#include "tst_app_logger.moc"
