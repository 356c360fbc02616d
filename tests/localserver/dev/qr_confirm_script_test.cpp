// scripts/qr-confirm plays the phone against a real server: the waiting desktop signs in.
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace localserver;

// Runs the script as a child process and then asks the server, over HTTP, what became of the login
// ticket. One server and one client, made in initTestCase, serve all tests, so tickets left by one
// test are still there in the next. A test therefore creates the tickets it needs, or resets the
// server when it needs none. runScript hides how the script learns the address and the key: from
// options, or from the saved output of a server.
class QrConfirmScriptTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void confirmsTheNewestPendingTicket();
    void cancelsAGivenTicketAsAnotherUser();
    void failsWithoutAPendingTicket();
    void findsTheServerThatScriptsRunStarted();

private:
    int runScript(const QStringList& arguments, QByteArray* output = nullptr,
                  const QString& serverData = {});
    QString createTicket();
    QJsonObject poll(const QString& ticket);

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TestClient> m_client;
};

void QrConfirmScriptTest::initTestCase()
{
    m_server = std::make_unique<TestServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    m_client = std::make_unique<TestClient>(m_server->baseUrl(), m_server->devKey());
}

// Runs the script against the test server: by its options, or, with `serverData`, by what a
// server started by scripts/run printed into that directory.
int QrConfirmScriptTest::runScript(const QStringList& arguments, QByteArray* output,
                                   const QString& serverData)
{
    QProcess script;
    // Merged, so that output holds the script's error messages as well as its normal text.
    script.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Values inherited from the developer's shell would otherwise reach the script and could
    // compete with the source under test.
    environment.remove(QStringLiteral("VARMESH_SERVER"));
    environment.remove(QStringLiteral("VARMESH_DEV_KEY"));
    QStringList options;
    if (serverData.isEmpty()) {
        options = {QStringLiteral("--server"), m_server->baseUrl().toString(),
                   QStringLiteral("--dev-key"), QString::fromLatin1(m_server->devKey())};
        // Points to a directory that should not exist, so only the options can name the server,
        // even if the shell has this variable set.
        environment.insert(QStringLiteral("VARMESH_SERVER_DATA"), QStringLiteral("/nonexistent"));
    } else {
        environment.insert(QStringLiteral("VARMESH_SERVER_DATA"), serverData);
    }
    script.setProcessEnvironment(environment);
    // The server options come first: a "--" in the arguments, as the cancel test passes, would end
    // option parsing before they were read.
    script.start(qEnvironmentVariable("VARMESH_SOURCE_DIR") + QStringLiteral("/scripts/qr-confirm"),
                 options + arguments);
    // The server runs on this thread: wait with the event loop turning.
    QSignalSpy finished(&script, &QProcess::finished);
    // A script that cannot be started never emits finished, so it ends here too, after 15 seconds.
    // No test expects -1, so a timeout cannot pass for an exit code.
    if (!finished.wait(15000))
        return -1;
    if (output)
        *output = script.readAll();
    return script.exitCode();
}

QString QrConfirmScriptTest::createTicket()
{
    return m_client->post(QStringLiteral("/auth/qr-login/tickets"))
        .data()
        .value(QStringLiteral("ticket"))
        .toString();
}

QJsonObject QrConfirmScriptTest::poll(const QString& ticket)
{
    return m_client->get(QStringLiteral("/auth/qr-login/tickets/") + ticket).data();
}

void QrConfirmScriptTest::confirmsTheNewestPendingTicket()
{
    // The older ticket gives the script a choice; with a single one, picking the newest would not
    // be tested.
    createTicket();
    const QString newest = createTicket();
    QByteArray output;
    QCOMPARE(runScript({}, &output), 0);
    QVERIFY2(output.contains(newest.toUtf8()), output.constData());
    const QJsonObject state = poll(newest);
    QCOMPARE(state.value(QStringLiteral("status")).toString(), QStringLiteral("confirmed"));
    // No --user was given, so this is the user the script confirms as by default.
    QCOMPARE(state.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString(),
             QStringLiteral("u1000001"));
}

void QrConfirmScriptTest::cancelsAGivenTicketAsAnotherUser()
{
    const QString ticket = createTicket();
    // This newer ticket would be the one cancelled if the script ignored its argument, and the
    // poll below would show it.
    createTicket();
    // A ticket may begin with "-": after "--" it is never taken for an option.
    QCOMPARE(runScript({QStringLiteral("--user"), QStringLiteral("u1000003"),
                        QStringLiteral("--cancel"), QStringLiteral("--"), ticket}),
             0);
    QCOMPARE(poll(ticket).value(QStringLiteral("status")).toString(), QStringLiteral("cancelled"));
}

void QrConfirmScriptTest::failsWithoutAPendingTicket()
{
    // Earlier tests leave pending tickets on the shared server, which the script would find.
    QVERIFY(m_client->dev("POST", QStringLiteral("/__dev/reset")).isOk());
    QByteArray output;
    QCOMPARE(runScript({}, &output), 1);
    QVERIFY2(output.contains("no pending ticket"), output.constData());
    // Exit code 2 stands apart from the 1 above. No ticket is pending in this run either, so the
    // malformed user id is refused before that counts.
    QCOMPARE(runScript({QStringLiteral("--user"), QStringLiteral("\"; rm -rf /")}), 2);
}

void QrConfirmScriptTest::findsTheServerThatScriptsRunStarted()
{
    QTemporaryDir data;
    QFile printed(data.filePath(QStringLiteral("server.out")));
    QVERIFY(printed.open(QIODevice::WriteOnly));
    // These lines stand in for the output of a started server, so they must keep the program's
    // wording; ProgramTest checks the first of them.
    printed.write("varmesh-localserver listening on " + m_server->baseUrl().toString().toUtf8() +
                  "\nvarmesh-localserver dev key: " + m_server->devKey() +
                  "\nvarmesh-localserver data directory: " + data.path().toUtf8() + "\n");
    // Closing flushes the buffered text to disk before the script reads it.
    printed.close();
    const QString ticket = createTicket();
    // No address or key is passed as an option this time, so success means that both came from the
    // printed lines.
    QCOMPARE(runScript({}, nullptr, data.path()), 0);
    QCOMPARE(poll(ticket).value(QStringLiteral("status")).toString(), QStringLiteral("confirmed"));
}

QTEST_GUILESS_MAIN(QrConfirmScriptTest)
#include "qr_confirm_script_test.moc"
