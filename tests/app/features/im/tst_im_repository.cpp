/*
 * Runs one sign-in record request per data row against a scripted server and compares the outcome
 * with the row's expected message key, where an empty key stands for success. The data function
 * builds the reply bodies, and the test function serves one, calls the repository through a
 * provider container and inspects both the result and the request that arrived. A second test
 * makes the reading of a reply fail while it carries a recognisable signature and then searches
 * the captured log. Stores, package info and server are built anew inside each test function, so
 * rows share nothing but the log.
 */
#include "app/core/logger/captured_log.h"
#include "app/core/network/api_base_url.h"
#include "app/core/network/fake_package_info.h"
#include "app/core/network/scripted_http_server.h"
#include "core/config/package_info_provider.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"
#include "features/auth/models/auth_exception.h"
#include "features/im/data/im_repository.h"
#include "support/in_memory_secure_store.h"
#include "support/temp_preference_store.h"
#include "support/wait_for_task.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// The sign-in record's answers, well-formed and not, from a server that writes them byte for
// byte: every failure becomes its message key and nothing passes as a record that is not one.
class ImRepositoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Capturing starts before the first row. Later calls to install() reach the same log, which is
    // how the second test clears and searches it.
    void initTestCase() { CapturedLog::install(); }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("key");

        // The full record, with both expiry fields. Its app id of 1400000001 still fits a signed
        // 32-bit integer, whose limit is 2147483647.
        const QJsonObject record{{"sdk_app_id", 1400000001},
                                 {"user_id", "u1"},
                                 {"user_sig", "sig"},
                                 {"expires_in", 86400},
                                 {"expires_at", "2030-01-01T00:00:00Z"}};
        // Has no expiry fields at all, so the rows built on it also show that a record is accepted
        // without them.
        const QJsonObject minimal{{"sdk_app_id", 7}, {"user_id", "u1"}, {"user_sig", "s"}};
        // Each changed row differs from the minimal record in one field, so a refusal can be put
        // down to that field. An undefined value removes the key, while a null QJsonValue() stays
        // in the body as "expires_in": null; the two are different cases for a parser.
        const auto with = [&](const char* key, const QJsonValue& value) {
            QJsonObject changed = minimal;
            if (value.isUndefined()) {
                changed.remove(QLatin1String(key));
            } else {
                changed.insert(QLatin1String(key), value);
            }
            return changed;
        };
        // Takes any JSON value as data, not just an object, which lets the "data a list" row send
        // [] inside an otherwise successful envelope.
        const auto ok = [](const QJsonValue& data) {
            return QJsonDocument(QJsonObject{{"code", "OK"}, {"message", ""}, {"data", data}})
                .toJson();
        };
        const auto failure = [](const char* code) {
            return QJsonDocument(
                       QJsonObject{{"code", code}, {"message", "no"}, {"data", QJsonValue()}})
                .toJson();
        };
        const QString unavailable = QStringLiteral("errorImUnavailable");
        QTest::newRow("record") << 200 << ok(record) << QString();
        // The null expiry must be accepted like a missing one, whereas a text in the same field is
        // refused further down.
        QTest::newRow("no expiry") << 200 << ok(with("expires_in", QJsonValue())) << QString();
        // Status 401 outweighs the code: the body says IM_UNAVAILABLE, yet the key is the
        // unauthorized one. The next row is the reverse, where the code decides although the
        // status is 403.
        QTest::newRow("401 whatever the code")
            << 401 << failure("IM_UNAVAILABLE") << QStringLiteral("errorUnauthorized");
        QTest::newRow("UNAUTHORIZED")
            << 403 << failure("UNAUTHORIZED") << QStringLiteral("errorUnauthorized");
        QTest::newRow("IM_UNAVAILABLE") << 503 << failure("IM_UNAVAILABLE") << unavailable;
        QTest::newRow("INTERNAL_ERROR")
            << 500 << failure("INTERNAL_ERROR") << QStringLiteral("errorInternalError");
        QTest::newRow("other code")
            << 400 << failure("SOMETHING_ELSE") << QStringLiteral("errorRequestFailed");
        QTest::newRow("no user_sig")
            << 200 << ok(with("user_sig", QJsonValue(QJsonValue::Undefined))) << unavailable;
        QTest::newRow("expires_at a number")
            << 200 << ok(with("expires_at", 1700000000)) << unavailable;
        QTest::newRow("expires_in a text") << 200 << ok(with("expires_in", "1 day")) << unavailable;
        QTest::newRow("sdk_app_id 0") << 200 << ok(with("sdk_app_id", 0)) << unavailable;
        QTest::newRow("sdk_app_id a text") << 200 << ok(with("sdk_app_id", "7")) << unavailable;
        // JSON numbers arrive as doubles, so a check for "is a number" would let 7.5 through and a
        // plain cast would turn it into 7. The row after it uses 1e300, which is whole but fits no
        // integer type.
        QTest::newRow("sdk_app_id a fraction") << 200 << ok(with("sdk_app_id", 7.5)) << unavailable;
        QTest::newRow("sdk_app_id huge") << 200 << ok(with("sdk_app_id", 1e300)) << unavailable;
        QTest::newRow("user_id a number") << 200 << ok(with("user_id", 1)) << unavailable;
        QTest::newRow("data a list") << 200 << ok(QJsonArray()) << unavailable;
    }

    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, key);

        // The handler captures status and body by reference; both are locals of this function and
        // outlive the server declared after them.
        ScriptedHttpServer server;
        server.setHandler([&](const CapturedRequest&, QTcpSocket* socket) {
            ScriptedHttpServer::respond(socket, status, body);
        });
        useApiBaseUrl(server.baseUrl());
        TempPreferenceStore preferences;
        InMemorySecureStore secrets;
        FakePackageInfo packageInfo{QStringLiteral("1.0.0"), QStringLiteral("1")};
        // Declared after the stores and the package info because it is given raw pointers to them:
        // locals are destroyed in reverse order, so the container goes first.
        ProviderContainer container;
        container.overrideWithValue(preferenceStoreProvider,
                                    static_cast<PreferenceStore*>(&preferences.store()));
        container.overrideWithValue(secureStoreProvider, static_cast<SecureStore*>(&secrets));
        container.overrideWithValue(packageInfoProvider, static_cast<PackageInfo*>(&packageInfo));

        // Stays empty when nothing is thrown, so the one comparison below covers both outcomes: a
        // success row fails on any key, and a failure row fails when a record comes back.
        QString failureKey;
        std::optional<ImUserSig> record;
        try {
            record = waitForTask(
                container.read(imRepositoryProvider).fetchUserSig(QStringLiteral("token-1")));
        } catch (const AuthException& error) {
            failureKey = error.messageKey();
        }
        QCOMPARE(failureKey, key);
        // Exactly one request, also for the 503 and 500 rows, so a failure is not retried behind
        // the caller's back.
        QCOMPARE(server.requests().size(), 1);
        const CapturedRequest& request = server.requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.url.path(), QStringLiteral("/api/app/v1/im/usersig"));
        QCOMPARE(request.header("authorization"), QByteArray("Bearer token-1"));
        if (key.isEmpty()) {
            QVERIFY(record);
            QCOMPARE(record->userId, QStringLiteral("u1"));
            // A lower bound instead of an exact id, because the two success rows carry different
            // ones, 1400000001 and 7.
            QVERIFY(record->sdkAppId >= 1);
            QVERIFY(!record->userSig.isEmpty());
        }
    }

    // The signature is a secret: neither a failure's log nor the request log shows it whole.
    void theSignatureIsNotLogged()
    {
        ScriptedHttpServer server;
        const QByteArray secret = "SECRETSIGNATURE-0123456789";
        server.setHandler([&](const CapturedRequest&, QTcpSocket* socket) {
            // The numeric expires_at makes the record unreadable, as in the "expires_at a number"
            // row. The reply thus fails after the signature has already arrived, which is when a
            // log of the failure could quote it.
            const QJsonObject data{{"sdk_app_id", 7},
                                   {"user_id", "u1"},
                                   {"user_sig", QString::fromLatin1(secret)},
                                   {"expires_at", 5}};
            ScriptedHttpServer::respond(
                socket, 200,
                QJsonDocument(QJsonObject{{"code", "OK"}, {"message", ""}, {"data", data}})
                    .toJson());
        });
        useApiBaseUrl(server.baseUrl());
        TempPreferenceStore preferences;
        InMemorySecureStore secrets;
        FakePackageInfo packageInfo{QStringLiteral("1.0.0"), QStringLiteral("1")};
        ProviderContainer container;
        container.overrideWithValue(preferenceStoreProvider,
                                    static_cast<PreferenceStore*>(&preferences.store()));
        container.overrideWithValue(secureStoreProvider, static_cast<SecureStore*>(&secrets));
        container.overrideWithValue(packageInfoProvider, static_cast<PackageInfo*>(&packageInfo));
        // Emptied right before the call, so the line looked for below can come from this request
        // alone.
        CapturedLog::install().clear();
        QVERIFY_THROWS_EXCEPTION(
            AuthException,
            waitForTask(
                container.read(imRepositoryProvider).fetchUserSig(QStringLiteral("token-1"))));
        // Shows that the failure was logged and captured; without it, the absence checked next
        // would also hold for an empty log.
        QVERIFY(CapturedLog::install().contains(QStringLiteral("Fetch IM UserSig failed")));
        QVERIFY(!CapturedLog::install().contains(QString::fromLatin1(secret)));
    }
};

// The guiless main creates a QCoreApplication, enough for the event loop and sockets used here, so
// no display platform is needed.
QTEST_GUILESS_MAIN(ImRepositoryTest)
#include "tst_im_repository.moc"
