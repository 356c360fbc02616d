#include "app/core/storage/token_storage_checks.h"
#include "bridges/keychain_secure_store.h"
#include "core/storage/token_storage.h"

#include <QTest>
#include <QUuid>

// TokenStorage on the real Secret Service (gnome-keyring in the session bus that scripts/test
// starts), under a service name of its own so that no real entry is touched.
class TokenStorageKeychainTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
            QSKIP("No D-Bus session bus: run through scripts/with-session-bus for the Secret "
                  "Service");
        }
    }

    void keepsTheTokensInTheCredentialStore()
    {
        KeychainSecureStore store(QStringLiteral("VarmeshTokenTest-") +
                                  QUuid::createUuid().toString(QUuid::WithoutBraces));
        TokenStorage tokens(store);
        token_storage_checks::roundTrip(tokens);

        waitForTask(
            tokens.saveTokens(QStringLiteral("Токен-令牌-🙂"), QStringLiteral("r")));
        KeychainSecureStore sameService(store.service());
        QCOMPARE(waitForTask(TokenStorage(sameService).readAccessToken()),
                 QStringLiteral("Токен-令牌-🙂"));
        waitForTask(tokens.clear());
    }
};

QTEST_GUILESS_MAIN(TokenStorageKeychainTest)
#include "tst_token_storage_keychain.moc"
