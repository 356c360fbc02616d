// The QtKeychain store against a real Secret Service (run under scripts/with-session-bus).

#include "bridges/keychain_secure_store.h"
#include "support/wait_for_task.h"

#include <QCoroTask>
#include <QTest>
#include <QUuid>

class TestKeychainSecureStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
            QSKIP("No D-Bus session bus (DBUS_SESSION_BUS_ADDRESS is unset): run the tests "
                  "under scripts/with-session-bus to reach a Secret Service");
        }
    }

    void keepsSecrets_data() {
        QTest::addColumn<QString>("secret");
        QTest::newRow("token") << QStringLiteral(
            "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl");
        QTest::newRow("non-Latin") << QStringLiteral("密钥-ключ-🔑");
        QTest::newRow("long") << QString(4096, QLatin1Char('t'));
    }
    void keepsSecrets() {
        QFETCH(QString, secret);
        KeychainSecureStore store(m_service);

        waitForTask(store.write(QStringLiteral("access_token"), secret));
        QCOMPARE(waitForTask(store.read(QStringLiteral("access_token"))), secret);

        waitForTask(store.write(QStringLiteral("access_token"), QStringLiteral("replaced")));
        QCOMPARE(waitForTask(store.read(QStringLiteral("access_token"))),
                 QStringLiteral("replaced"));

        waitForTask(store.remove(QStringLiteral("access_token")));
        QCOMPARE(waitForTask(store.read(QStringLiteral("access_token"))), std::nullopt);
    }

    void readsAndRemovesAbsentEntries() {
        KeychainSecureStore store(m_service);
        QCOMPARE(waitForTask(store.read(QStringLiteral("refresh_token"))), std::nullopt);
        waitForTask(store.remove(QStringLiteral("refresh_token")));
    }

    void separatesServicesAndKeys() {
        KeychainSecureStore store(m_service);
        KeychainSecureStore otherService(m_service + QStringLiteral("-other"));
        waitForTask(store.write(QStringLiteral("access_token"), QStringLiteral("a")));
        waitForTask(store.write(QStringLiteral("refresh_token"), QStringLiteral("r")));

        QCOMPARE(waitForTask(otherService.read(QStringLiteral("access_token"))), std::nullopt);
        QCOMPARE(waitForTask(store.read(QStringLiteral("refresh_token"))), QStringLiteral("r"));

        waitForTask(store.remove(QStringLiteral("access_token")));
        waitForTask(store.remove(QStringLiteral("refresh_token")));
    }

private:
    // Entries of a service of their own, so a developer's own tokens are never touched.
    const QString m_service =
        QStringLiteral("VarmeshTest-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
};

QTEST_GUILESS_MAIN(TestKeychainSecureStore)
#include "tst_keychain_secure_store.moc"
