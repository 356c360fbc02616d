// The server's foundations: migrations, log masking, settings and the clock.
#include "localserver/core/database.h"
#include "localserver/core/endpoints.h"
#include "localserver/core/local_server.h"
#include "localserver/core/migration_runner.h"
#include "localserver/core/secret_masker.h"
#include "localserver/core/server_clock.h"
#include "localserver/core/server_settings.h"
#include "localserver/http/api_router.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace localserver;

namespace {

// Lists the applied migrations as "area:version", such as "counting:1". Sorting by rowid keeps the
// order in which they were recorded.
QStringList ledger(Database& database)
{
    QStringList rows;
    QSqlQuery query = database.exec(
        QStringLiteral("SELECT area || ':' || version FROM schema_version ORDER BY rowid"));
    while (query.next())
        rows.append(query.value(0).toString());
    return rows;
}

// Lists what the tests' own statements wrote, in the order they ran. The table isn't part of the
// server's schema, so each test that uses it has to create it first.
QStringList journal(Database& database)
{
    QStringList rows;
    QSqlQuery query = database.exec(QStringLiteral("SELECT step FROM journal ORDER BY rowid"));
    while (query.next())
        rows.append(query.value(0).toString());
    return rows;
}

// Without statements of its own the step writes its name to the journal, "b:2" for area b and
// version 2, so the journal shows which steps ran and when. Such a step fails if the journal table
// isn't there yet.
Migration step(const QString& area, int version, QStringList statements = {})
{
    if (statements.isEmpty())
        statements.append(
            QStringLiteral("INSERT INTO journal (step) VALUES ('%1:%2')").arg(area).arg(version));
    return Migration{area, version, statements};
}

// An area that counts how often it is seeded, to tell a new database from a reopened one.
class CountingArea : public Endpoints {
public:
    QString area() const override { return QStringLiteral("counting"); }
    QList<Migration> migrations() const override
    {
        return {{area(), 1, {QStringLiteral("CREATE TABLE seeds (id INTEGER PRIMARY KEY)")}}};
    }
    void registerRoutes(ApiRouter&) override {}
    void seed() override { ++seeds; }
    // Counts for this instance only. A restarted server gets a new area that begins at 0, so the
    // count shows what that one start did.
    int seeds = 0;
};

} // namespace

class CoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void migrationsApplyOnceInOrder();
    void migrationHistoryMustNotBeRewritten_data();
    void migrationHistoryMustNotBeRewritten();
    void failedMigrationLeavesNoTrace();
    void newDatabaseIsSeededOnceAcrossRestarts();
    void innerTransactionsRollBackAlone();
    void endHooksFollowTheOutermostOutcome();
    void workBeforeCommitLandsInTheOutermostTransaction();
    void maskingHidesSecrets_data();
    void maskingHidesSecrets();
    void maskingReachesNestedValues();
    void maskingShowsAtMostAThird();
    void settingsFileUnderCommandLine();
    void badSettingsAreRefused_data();
    void badSettingsAreRefused();
    void clockShiftsAndFreezes();
};

void CoreTest::migrationsApplyOnceInOrder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.sqlite"));
    const Migration journalTable{
        QStringLiteral("base"), 1, {QStringLiteral("CREATE TABLE journal (step TEXT)")}};
    {
        Database database(path);
        database.open();
        MigrationRunner runner(database);
        // Has to be asked before apply(), which records steps and so ends the database's fresh
        // state.
        QVERIFY(runner.isFreshDatabase());
        // Areas in the order given, each area's versions ascending whatever the listing order.
        const int applied =
            runner.apply({journalTable, step(QStringLiteral("b"), 2), step(QStringLiteral("a"), 1),
                          step(QStringLiteral("b"), 1)},
                         QStringLiteral("2024-01-01T00:00:00.000Z"));
        // Four counts the journal table's own migration as well, which writes no journal row; that
        // is why only three rows follow. Area b was named before a, so both of its steps run
        // first, and version 1 goes ahead of 2 although it was listed last.
        QCOMPARE(applied, 4);
        QCOMPARE(journal(database), (QStringList{QStringLiteral("b:1"), QStringLiteral("b:2"),
                                                 QStringLiteral("a:1")}));
    }
    {
        // The first Database closed with its scope, so what this one knows about applied steps
        // comes from the file alone.
        Database database(path);
        database.open();
        MigrationRunner runner(database);
        QVERIFY(!runner.isFreshDatabase());
        // Four of the five steps are in the ledger already, so only a:2 runs and the result is 1.
        // The ledger then holds base:1, b:1, b:2, a:1 and a:2.
        QCOMPARE(
            runner.apply({journalTable, step(QStringLiteral("b"), 1), step(QStringLiteral("b"), 2),
                          step(QStringLiteral("a"), 1), step(QStringLiteral("a"), 2)},
                         QStringLiteral("2024-01-02T00:00:00.000Z")),
            1);
        QCOMPARE(journal(database).last(), QStringLiteral("a:2"));
        QCOMPARE(ledger(database).size(), 5);
    }
}

// Each row is a list handed to apply() after a:1 and a:3 have been applied.
void CoreTest::migrationHistoryMustNotBeRewritten_data()
{
    QTest::addColumn<QList<Migration>>("later");
    QTest::newRow("a version listed twice") << QList<Migration>{
        step(QStringLiteral("a"), 1), step(QStringLiteral("a"), 3), step(QStringLiteral("a"), 3)};
    // Version 2 is new but lies below the applied 3. Running it now would give this database a
    // different order of steps from one built from scratch, so it must be refused.
    QTest::newRow("a step slipped under an applied one") << QList<Migration>{
        step(QStringLiteral("a"), 1), step(QStringLiteral("a"), 2), step(QStringLiteral("a"), 3)};
    QTest::newRow("version zero") << QList<Migration>{step(QStringLiteral("a"), 0)};
}

void CoreTest::migrationHistoryMustNotBeRewritten()
{
    QFETCH(QList<Migration>, later);
    QTemporaryDir dir;
    Database database(dir.filePath(QStringLiteral("m.sqlite")));
    database.open();
    // The steps write to the journal, and no migration in this test creates it.
    database.exec(QStringLiteral("CREATE TABLE journal (step TEXT)"));
    MigrationRunner runner(database);
    runner.apply({step(QStringLiteral("a"), 1), step(QStringLiteral("a"), 3)}, QStringLiteral("t"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, runner.apply(later, QStringLiteral("t")));
    // The refused list must leave no rows behind, not even from steps in it that would have been
    // valid alone.
    QCOMPARE(journal(database), (QStringList{QStringLiteral("a:1"), QStringLiteral("a:3")}));
}

void CoreTest::failedMigrationLeavesNoTrace()
{
    QTemporaryDir dir;
    Database database(dir.filePath(QStringLiteral("m.sqlite")));
    database.open();
    MigrationRunner runner(database);
    // The first statement succeeds and the second fails on a table that doesn't exist, so there is
    // something to undo when the error comes.
    const Migration broken{QStringLiteral("a"),
                           1,
                           {QStringLiteral("CREATE TABLE half (x)"),
                            QStringLiteral("INSERT INTO missing VALUES (1)")}};
    QVERIFY_THROWS_EXCEPTION(DatabaseError, runner.apply({broken}, QStringLiteral("t")));
    // Reading the ledger needs the schema_version table, so that table has to survive the failed
    // step; only the step's own row must be missing.
    QVERIFY(ledger(database).isEmpty());
    QVERIFY2(!database.dataTables().contains(QStringLiteral("half")),
             "the step's earlier statement must roll back");
}

void CoreTest::newDatabaseIsSeededOnceAcrossRestarts()
{
    QTemporaryDir dir;
    QString error;
    // Port 0 lets the system pick a free port, so the test can't collide with another server.
    const auto settings =
        ServerSettings::forDataDir(dir.path(), {{QStringLiteral("port"), 0}}, &error);
    QVERIFY2(settings, qPrintable(error));
    // Both rounds use the same data directory, and the server is destroyed at the end of each, so
    // the second round is a true restart on an existing database.
    for (int run = 0; run < 2; ++run) {
        LocalServer server(*settings);
        auto area = std::make_unique<CountingArea>();
        // The pointer is taken before ownership moves to the server. It stays usable because the
        // server outlives it within the round.
        CountingArea* counting = area.get();
        server.addArea(std::move(area));
        QVERIFY2(server.start(&error), qPrintable(error));
        QCOMPARE(counting->seeds, run == 0 ? 1 : 0);
        QCOMPARE(ledger(server.context().database()), QStringList{QStringLiteral("counting:1")});
    }
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("server.sqlite"))));
}

void CoreTest::innerTransactionsRollBackAlone()
{
    QTemporaryDir dir;
    Database database(dir.filePath(QStringLiteral("t.sqlite")));
    database.open();
    database.exec(QStringLiteral("CREATE TABLE journal (step TEXT)"));
    {
        Transaction outer(database);
        database.exec(QStringLiteral("INSERT INTO journal VALUES ('outer')"));
        {
            // Leaving the scope without commit() undoes this insert only; the outer transaction
            // stays open and keeps its own row.
            Transaction inner(database);
            database.exec(QStringLiteral("INSERT INTO journal VALUES ('inner, rolled back')"));
        }
        {
            Transaction inner(database);
            database.exec(QStringLiteral("INSERT INTO journal VALUES ('inner')"));
            // Committing an inner transaction just hands its work to the outer one, which still
            // decides whether the row is kept.
            inner.commit();
        }
        outer.commit();
    }
    QCOMPARE(journal(database), (QStringList{QStringLiteral("outer"), QStringLiteral("inner")}));
    QVERIFY(!database.inTransaction());
}

void CoreTest::endHooksFollowTheOutermostOutcome()
{
    QTemporaryDir dir;
    Database database(dir.filePath(QStringLiteral("t.sqlite")));
    database.open();
    QStringList ends;
    // Builds a hook that records its name and the outcome. The name is captured by value because
    // the hook runs long after this call has returned; the list is captured by reference and must
    // outlive the hooks.
    const auto hook = [&](const QString& name) {
        return [&ends, name](bool committed) {
            ends.append(name +
                        (committed ? QStringLiteral(":committed") : QStringLiteral(":gone")));
        };
    };
    {
        Transaction outer(database);
        database.atEnd(hook(QStringLiteral("outer")));
        {
            Transaction inner(database);
            database.atEnd(hook(QStringLiteral("kept")));
            inner.commit();
        }
        // The inner commit isn't final yet, so its hook has to wait for the outer transaction.
        QVERIFY(ends.isEmpty());
        {
            Transaction inner(database);
            database.atEnd(hook(QStringLiteral("dropped")));
        }
        // A rolled-back inner transaction can't be saved by the outer one, so its hook learns the
        // outcome straight away.
        QCOMPARE(ends, QStringList{QStringLiteral("dropped:gone")});
        outer.commit();
    }
    // At the outer commit the remaining hooks run in the order they were registered: "outer" came
    // before "kept".
    QCOMPARE(ends, (QStringList{QStringLiteral("dropped:gone"), QStringLiteral("outer:committed"),
                                QStringLiteral("kept:committed")}));
    ends.clear();
    {
        Transaction outer(database);
        {
            Transaction inner(database);
            database.atEnd(hook(QStringLiteral("inner")));
            inner.commit();
        }
    }
    // The inner commit counted for nothing because the outer transaction was rolled back, so the
    // hook is told false.
    QCOMPARE(ends, QStringList{QStringLiteral("inner:gone")});
    ends.clear();
    // With no transaction open there is nothing to wait for: the hook runs within the call and is
    // told the work is committed.
    database.atEnd(hook(QStringLiteral("outside")));
    QCOMPARE(ends, QStringList{QStringLiteral("outside:committed")});
}

void CoreTest::workBeforeCommitLandsInTheOutermostTransaction()
{
    QTemporaryDir dir;
    Database database(dir.filePath(QStringLiteral("t.sqlite")));
    database.open();
    database.exec(QStringLiteral("CREATE TABLE journal (step TEXT)"));
    // Returns the insert as a job to run later, with its own copy of the text, since the argument
    // is gone by then.
    const auto write = [&database](const QString& step) {
        return [&database, step] {
            database.exec(QStringLiteral("INSERT INTO journal VALUES (?)"), {step});
        };
    };
    {
        Transaction outer(database);
        {
            Transaction inner(database);
            database.beforeCommit(write(QStringLiteral("queued inside")));
            inner.commit();
        }
        // The inner commit must not run the queued job. It waits for the outermost commit, which
        // is why its row comes after 'outer' below although it was queued first.
        QCOMPARE(journal(database), QStringList{});
        database.exec(QStringLiteral("INSERT INTO journal VALUES ('outer')"));
        outer.commit();
    }
    QCOMPARE(journal(database),
             (QStringList{QStringLiteral("outer"), QStringLiteral("queued inside")}));

    const quint64 serial = database.transactionSerial();
    {
        Transaction rolledBack(database);
        database.beforeCommit(write(QStringLiteral("dropped")));
    }
    // A transaction raises the serial by one even when it is rolled back.
    QCOMPARE(database.transactionSerial(), serial + 1);
    {
        // An empty transaction is committed to show that the dropped job didn't stay in the queue:
        // the journal still has two rows.
        Transaction next(database);
        next.commit();
    }
    QCOMPARE(journal(database).size(), 2);

    // Work that fails takes the whole transaction along.
    {
        Transaction failing(database);
        database.exec(QStringLiteral("INSERT INTO journal VALUES ('lost')"));
        // The job throws inside commit(). The error must reach the caller, the 'lost' row must go,
        // and no transaction may be left open.
        database.beforeCommit([] { throw DatabaseError("refused"); });
        QVERIFY_THROWS_EXCEPTION(DatabaseError, failing.commit());
    }
    QVERIFY(!database.inTransaction());
    QCOMPARE(journal(database).size(), 2);

    // Outside a transaction the job runs at once and adds the third row.
    database.beforeCommit(write(QStringLiteral("outside")));
    QCOMPARE(journal(database).size(), 3);
}

void CoreTest::maskingHidesSecrets_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QJsonValue>("logged");

    const auto text = [](const char* value) { return QJsonValue(QLatin1String(value)); };
    QTest::newRow("eight characters") << "password" << text("abc12345") << text("***");
    QTest::newRow("nine characters") << "password" << text("abc123456") << text("***");
    QTest::newRow("longest password")
        << "new_password" << text("Abcdefghij0123456789") << text("***");
    // These two rows hold the limit: 23 characters are hidden completely, while from 24 on the
    // first four and last four remain.
    QTest::newRow("23 characters")
        << "access_token" << text("at-0123456789abcdefghij") << text("***");
    QTest::newRow("24 characters")
        << "access_token" << text("at-0123456789abcdefghijk") << text("at-0...hijk");
    QTest::newRow("a long token") << "refresh_token"
                                  << text("q3Zk8Vb1Xw0Yh7Tn2Lp5Rm9Cs4Df6Ga8Je1Ku3Qo0")
                                  << text("q3Zk...3Qo0");
    // Key names are matched without regard to case.
    QTest::newRow("key in another case") << "Password" << text("secret-pass-1") << text("***");
    QTest::newRow("one character") << "NEW_PASSWORD" << text("x") << text("***");
    // Even an empty secret is logged as "***", so the log doesn't reveal that it was empty.
    QTest::newRow("empty") << "confirm_password" << text("") << text("***");
    QTest::newRow("user signature")
        << "user_sig" << text("v1.eyJhcHBJZCI6MX0.c2lnbmF0dXJl") << text("v1.e...dXJl");
    QTest::newRow("storage secret key")
        << "tmp_secret_key" << text("sk-0123456789abcdefghijklmn") << text("sk-0...klmn");
    QTest::newRow("storage session token") << "session_token" << text("short") << text("***");
    // Numbers and nulls under a secret key become the same text, so the type of the value changes
    // in the log.
    QTest::newRow("code as a number") << "verification_code" << QJsonValue(123456) << text("***");
    QTest::newRow("null secret") << "access_token" << QJsonValue(QJsonValue::Null) << text("***");
    // An object is measured by its compact JSON text. This one, {"lot_number":"abc"}, has 20
    // characters and is hidden completely; the next has 44 and shows its first and last four.
    QTest::newRow("small captcha object")
        << "captcha"
        << QJsonValue(QJsonObject{{QStringLiteral("lot_number"), QStringLiteral("abc")}})
        << text("***");
    QTest::newRow("captcha object")
        << "captcha"
        << QJsonValue(QJsonObject{{QStringLiteral("lot_number"), QStringLiteral("lot-1")},
                                  {QStringLiteral("pass_token"), QStringLiteral("pass-1")}})
        << text("{\"lo...-1\"}");
    QTest::newRow("not a secret") << "phone" << text("+8613800000000") << text("+8613800000000");
    // Key names are compared as a whole: `verification_code` is a secret, but the plain `code` of
    // a reply must stay readable.
    QTest::newRow("envelope code stays")
        << "code" << text("INVALID_CREDENTIAL") << text("INVALID_CREDENTIAL");
}

void CoreTest::maskingHidesSecrets()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(QJsonValue, logged);
    const QJsonObject masked = SecretMasker::mask(QJsonObject{{key, value}}).toObject();
    QCOMPARE(masked.value(key), logged);
}

void CoreTest::maskingReachesNestedValues()
{
    const QByteArray body =
        R"({"data":{"user":{"id":"u1"},"access_token":"at-0123456789abcdefghijklmn",
        "sessions":[{"refresh_token":"rt-987654321"},{"note":"plain"}]},"password":"pw"})";
    // The result is compact JSON, so the expected pieces have no blanks. The 12-character refresh
    // token is hidden even inside an array, and the plain note beside it stays.
    const QString logged = SecretMasker::maskedBodyText(body);
    QVERIFY(logged.contains(QStringLiteral("\"access_token\":\"at-0...klmn\"")));
    QVERIFY(logged.contains(QStringLiteral("\"refresh_token\":\"***\"")));
    QVERIFY(logged.contains(QStringLiteral("\"password\":\"***\"")));
    QVERIFY(logged.contains(QStringLiteral("plain")));
    // A body that isn't JSON has no keys to go by and comes back unchanged.
    QCOMPARE(SecretMasker::maskedBodyText("not json password=x"),
             QStringLiteral("not json password=x"));
}

// Whatever its length, a logged secret shows at most a third of its characters and at most 8.
void CoreTest::maskingShowsAtMostAThird()
{
    for (int length = 0; length <= 64; ++length) {
        QString secret;
        for (int i = 0; i < length; ++i)
            secret.append(QChar(u'a' + i % 26));
        const QString logged = SecretMasker::maskValue(secret);
        // Counts the characters of the secret still visible, without the three dots. At length 24
        // that is 8, and 8 * 3 = 24 just fits; showing as much at 23 would fail.
        const qsizetype shown =
            logged == QLatin1String("***") ? 0 : logged.size() - qsizetype(strlen("..."));
        QVERIFY2(shown * 3 <= length && shown <= 8,
                 qPrintable(QStringLiteral("%1 characters logged as %2").arg(length).arg(logged)));
    }
}

void CoreTest::settingsFileUnderCommandLine()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("settings.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"port": 9100, "access_token_ttl_seconds": 120, "im_app_id": 7, "dev": true})");
    // Closing writes the buffered text to disk before the settings are read.
    file.close();

    QString error;
    // The first argument is the program's name. Port and token lifetime are given in both places,
    // so 0 and 5 must win over the file's 9100 and 120; `im_app_id` is only in the file and must
    // win over the default of 1.
    const auto settings = ServerSettings::fromArguments(
        {QStringLiteral("varmesh-localserver"), QStringLiteral("--data-dir"), dir.path(),
         QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--access-token-ttl"),
         QStringLiteral("5"), QStringLiteral("--set"), QStringLiteral("im_signature_secret=s3cret"),
         QStringLiteral("--set"), QStringLiteral("im_friends_only=true")},
        &error);
    QVERIFY2(settings, qPrintable(error));
    QCOMPARE(settings->port(), quint16(0));
    QCOMPARE(settings->integer(QStringLiteral("access_token_ttl_seconds"), 600), 5);
    QCOMPARE(settings->integer(QStringLiteral("im_app_id"), 1), 7);
    QCOMPARE(settings->text(QStringLiteral("im_signature_secret")), QStringLiteral("s3cret"));
    // A value given with --set arrives as text, yet "true" must be readable as a boolean.
    QCOMPARE(settings->boolean(QStringLiteral("im_friends_only"), false), true);
    QVERIFY(settings->devMode());
    QCOMPARE(settings->integer(QStringLiteral("missing"), 42), 42);
    // A value of the wrong type throws and isn't converted: 7 is not turned into "7". The default
    // is for missing keys, as the line above shows.
    QVERIFY_THROWS_EXCEPTION(SettingsError, settings->text(QStringLiteral("im_app_id")));
}

// An empty `fileText` means that no settings file is written, so those rows test the command line
// alone.
void CoreTest::badSettingsAreRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("fileText");
    QTest::newRow("port out of range")
        << QStringList{QStringLiteral("--port"), QStringLiteral("70000")} << QString();
    QTest::newRow("port not a number")
        << QStringList{QStringLiteral("--port"), QStringLiteral("http")} << QString();
    // A fixed code is allowed only together with dev mode, and neither source turns that on here.
    QTest::newRow("fixed code without dev")
        << QStringList{QStringLiteral("--fixed-code"), QStringLiteral("123456")} << QString();
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")} << QString();
    QTest::newRow("set without value")
        << QStringList{QStringLiteral("--set"), QStringLiteral("novalue")} << QString();
    // This is valid JSON, but settings need an object at the top level.
    QTest::newRow("file not an object") << QStringList{} << QStringLiteral("[1]");
    QTest::newRow("file with a wrong type")
        << QStringList{} << QStringLiteral(R"({"dev": "maybe"})");
}

void CoreTest::badSettingsAreRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, fileText);
    QTemporaryDir dir;
    if (!fileText.isEmpty()) {
        // The file is closed at the end of this block, so its text is on disk before
        // fromArguments() looks for it.
        QFile file(dir.filePath(QStringLiteral("settings.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fileText.toUtf8());
    }
    QString error;
    const auto settings =
        ServerSettings::fromArguments(QStringList{QStringLiteral("varmesh-localserver"),
                                                  QStringLiteral("--data-dir"), dir.path()} +
                                          arguments,
                                      &error);
    // Bad input is reported through an empty result and an error text, not through an exception as
    // in the typed getters.
    QVERIFY(!settings);
    QVERIFY(!error.isEmpty());
}

void CoreTest::clockShiftsAndFreezes()
{
    ServerClock clock;
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    clock.setOffsetMs(3600 * 1000);
    // Only a lower bound is possible, because real time goes on between the two readings.
    QVERIFY(clock.nowMs() >= before + 3600 * 1000);
    clock.freezeAt(1'000'000);
    // A frozen clock stands still and ignores the offset set above, so exact values can be
    // compared.
    QCOMPARE(clock.nowMs(), 1'000'000);
    clock.advanceMs(500);
    QCOMPARE(clock.nowMs(), 1'000'500);
    QCOMPARE(clock.now().timeSpec(), Qt::UTC);
    clock.unfreeze();
    // After unfreezing, time runs on from where the clock stood, 1,000,500, and doesn't jump back
    // to the present. The second of tolerance covers the time between the calls.
    QVERIFY(qAbs(clock.nowMs() - 1'000'500) < 1000);
    clock.reset();
    // Only reset() brings the clock back to the system's time.
    QVERIFY(qAbs(clock.nowMs() - QDateTime::currentMSecsSinceEpoch()) < 1000);
}

QTEST_GUILESS_MAIN(CoreTest)
#include "core_test.moc"
