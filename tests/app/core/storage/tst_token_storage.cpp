/*
 * Checks TokenStorage on stores held in memory, from three sides. The shared round trip covers the
 * values, a recording wrapper covers the order of the store's calls, and a store switched to
 * failing covers how errors travel. The log capture is installed once and emptied before each
 * test, so the last test can search the log for token text from its own run.
 */
#include "app/core/logger/captured_log.h"
#include "app/core/storage/token_storage_checks.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"
#include "core/storage/token_storage.h"
#include "support/in_memory_secure_store.h"

#include <QTest>

namespace {

// Records the order of the store's calls.
class RecordingSecureStore final : public SecureStore {
public:
    // One entry per call, made of the operation and the key without the value, such as "write
    // access_token".
    QStringList calls;

    // The key is taken by value because a coroutine keeps its own copy of such a parameter while
    // it is suspended.
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        calls.append(QStringLiteral("read ") + key);
        co_return co_await m_inner.read(key);
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        // Recorded before the call is passed on, so the list shows the order in which operations
        // start.
        calls.append(QStringLiteral("write ") + key);
        co_await m_inner.write(key, value);
    }
    QCoro::Task<void> remove(QString key) override
    {
        calls.append(QStringLiteral("remove ") + key);
        co_await m_inner.remove(key);
    }

private:
    InMemorySecureStore m_inner;
};

} // namespace

class TokenStorageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }
    void init() { CapturedLog::install().clear(); }

    void keepsTheTokensOfTheSession()
    {
        InMemorySecureStore store;
        TokenStorage tokens(store);
        token_storage_checks::roundTrip(tokens);
    }

    void writesAndRemovesTheAccessTokenFirst()
    {
        RecordingSecureStore store;
        TokenStorage tokens(store);
        waitForTask(tokens.saveTokens(QStringLiteral("a"), QStringLiteral("r")));
        waitForTask(tokens.saveTokens(QStringLiteral("a"), std::nullopt));
        waitForTask(tokens.clear());
        // The second save has no refresh token and adds a single write, so two saves and a clear
        // give five calls.
        QCOMPARE(store.calls,
                 (QStringList{"write access_token", "write refresh_token", "write access_token",
                              "remove access_token", "remove refresh_token"}));
    }

    void storeFailuresReachTheCallerAndNothingFallsBack()
    {
        ProviderContainer container;
        InMemorySecureStore secrets;
        // The cast hands the provider a pointer to the interface instead of one to the concrete
        // store.
        container.overrideWithValue(secureStoreProvider, static_cast<SecureStore*>(&secrets));
        TokenStorage& tokens = container.read(tokenStorageProvider);

        waitForTask(tokens.saveTokens(QStringLiteral("secret-access-token-value"),
                                      QStringLiteral("secret-refresh-token-value")));
        secrets.setFailing(true);
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, waitForTask(tokens.readAccessToken()));
        // The new value differs from the stored one, so a write that got through in spite of the
        // error would show in the reads below.
        QVERIFY_THROWS_EXCEPTION(
            SecureStoreError,
            waitForTask(tokens.saveTokens(QStringLiteral("next-access-token"), std::nullopt)));
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, waitForTask(tokens.clear()));
        // Reads fail too while the switch is on, so it must be off before the stored values can be
        // compared.
        secrets.setFailing(false);
        QCOMPARE(waitForTask(tokens.readAccessToken()),
                 QStringLiteral("secret-access-token-value"));
        QCOMPARE(waitForTask(tokens.readRefreshToken()),
                 QStringLiteral("secret-refresh-token-value"));

        // The secure store holds the two entries of the session and nothing else: no copy under
        // another name, nothing half-written by the failed calls.
        const QHash<QString, QString> expected{
            {QStringLiteral("access_token"), QStringLiteral("secret-access-token-value")},
            {QStringLiteral("refresh_token"), QStringLiteral("secret-refresh-token-value")}};
        QCOMPARE(secrets.entries(), expected);
        // Both saved secrets contain "token-value", so this one search covers the access token and
        // the refresh token.
        QVERIFY(!CapturedLog::install().contains(QStringLiteral("token-value")));
        QVERIFY(!CapturedLog::install().contains(QStringLiteral("next-access-token")));
    }
};

QTEST_GUILESS_MAIN(TokenStorageTest)
#include "tst_token_storage.moc"
