// The real program: started with --port 0, it prints the port it took and serves there.
#include "localserver/testing/test_client.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace localserver;

// Runs the server binary as a child process and judges it from outside, by its standard output,
// its HTTP answers and its exit code. One test waits for the line with the address, takes the port
// from it and sends a request there. The other passes a port that is no number and expects the
// process to end by itself with an error. Each has its own process and temporary directory, so
// they share no state and can run in any order.
class ProgramTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void printsTheChosenPortAndServes();
    void refusesBadArguments();

private:
    static QString programPath();
};

QString ProgramTest::programPath()
{
    // With VARMESH_BINARY_DIR unset the prefix is empty and the path becomes
    // /bin/varmesh-localserver.
    return qEnvironmentVariable("VARMESH_BINARY_DIR") + QStringLiteral("/bin/varmesh-localserver");
}

void ProgramTest::printsTheChosenPortAndServes()
{
    // Declared before the process, so it is destroyed after it and the directory outlives the
    // running server.
    QTemporaryDir dir;
    QProcess program;
    program.setProgram(programPath());
    // Cheap password hashing: seeding the demo users at full strength takes many seconds in a
    // sanitizer build on a busy machine.
    program.setArguments({QStringLiteral("--port"), QStringLiteral("0"),
                          QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--dev"),
                          QStringLiteral("--set"), QStringLiteral("password_iterations=1000")});
    program.start();
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

    QByteArray output;
    const QRegularExpression listening(
        QStringLiteral("^varmesh-localserver listening on http://127\\.0\\.0\\.1:(\\d+)$"),
        QRegularExpression::MultilineOption);
    QRegularExpressionMatch match;
    // Each read drains the pipe, so the pieces are gathered in output and a line split over two
    // reads can still match. The last operand of the comma expression is what is waited for.
    QTRY_VERIFY_WITH_TIMEOUT((output += program.readAllStandardOutput(),
                              match = listening.match(QString::fromUtf8(output)), match.hasMatch()),
                             60000);
    const int port = match.captured(1).toInt();
    QVERIFY(port > 0);
    // Goes on adding to the same output, because the key line may already have come in with the
    // reads above.
    QTRY_VERIFY_WITH_TIMEOUT(
        (output += program.readAllStandardOutput(), output.contains("dev key: ")), 60000);

    TestClient client(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    const TestResponse health = client.send("GET", QStringLiteral("/health"), {}, {});
    QCOMPARE(health.status, 200);
    QCOMPARE(health.data().value(QStringLiteral("status")).toString(), QStringLiteral("ok"));

    program.terminate();
    QVERIFY(program.waitForFinished(60000));
}

void ProgramTest::refusesBadArguments()
{
    QTemporaryDir dir;
    QProcess program;
    program.start(programPath(), {QStringLiteral("--port"), QStringLiteral("not-a-port"),
                                  QStringLiteral("--data-dir"), dir.path()});
    QVERIFY(program.waitForFinished(60000));
    QVERIFY(program.exitCode() != 0);
    // The channels stay separate here, so a message on standard error does not count. Standard
    // output is where the port is looked for, and a failed start must leave nothing there.
    QVERIFY(program.readAllStandardOutput().isEmpty());
}

QTEST_GUILESS_MAIN(ProgramTest)
#include "program_test.moc"
