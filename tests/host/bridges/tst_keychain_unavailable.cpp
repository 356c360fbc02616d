// The QtKeychain store when no Secret Service can be reached: every call fails with the
// credential store's error, never with the secret, and nothing is kept in clear text instead.
// ctest points the session bus at an address where nothing listens.

#include "bridges/keychain_secure_store.h"
#include "support/wait_for_task.h"

#include <QCoroTask>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kSecret = QStringLiteral("secret-token-value");

} // namespace

class TestKeychainUnavailable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
    }

    void failsEveryCall() {
        KeychainSecureStore store(QStringLiteral("VarmeshTest-unavailable"));
        const auto expectFailure = [](auto task) {
            try {
                waitForTask(std::move(task));
            } catch (const SecureStoreError& error) {
                const QString text = QString::fromUtf8(error.what());
                QVERIFY2(!text.contains(kSecret), qPrintable(text));
                QVERIFY2(text.contains(QStringLiteral("access_token")), qPrintable(text));
                return;
            }
            QFAIL("the call succeeded without a credential store");
        };

        expectFailure(store.write(QStringLiteral("access_token"), kSecret));
        expectFailure(store.read(QStringLiteral("access_token")));
        expectFailure(store.remove(QStringLiteral("access_token")));
    }

    void keepsNothingInClearText() {
        QDirIterator files(m_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains(kSecret.toUtf8()), qPrintable(file.fileName()));
        }
    }

private:
    QTemporaryDir m_home;
};

QTEST_GUILESS_MAIN(TestKeychainUnavailable)
#include "tst_keychain_unavailable.moc"
