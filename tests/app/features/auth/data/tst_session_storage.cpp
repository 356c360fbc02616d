/*
 * Saves, reads and clears the cached user over a real preference store made anew for each test.
 * Stored text that cannot be read as a user gives none and leaves one error record in the log. The
 * captured log is shared by the whole run, so it is emptied before each test to keep the counts
 * apart.
 */
#include "app/core/logger/captured_log.h"
#include "core/constants/storage_keys.h"
#include "features/auth/data/session_storage.h"
#include "support/temp_preference_store.h"

#include <QTest>

class SessionStorageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempPreferenceStore> m_preferences;

    PreferenceStore& preferences() { return m_preferences->store(); }

    // Counts by the wording of the message, so a change to that text must be made here too.
    static int errorRecords()
    {
        return int(
            CapturedLog::install().text().count(QStringLiteral("Failed to read cached auth user")));
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    void init()
    {
        m_preferences = std::make_unique<TempPreferenceStore>();
        CapturedLog::install().clear();
    }

    void keepsTheUserAcrossRuns()
    {
        AuthUser user;
        user.id = QStringLiteral("u1000001");
        user.phone = QStringLiteral("+79001234567");
        user.displayName = QStringLiteral("Анна");
        user.translationTargetLanguage = QStringLiteral("zh-Hans");
        // Microseconds for 2024-05-01T08:30:00Z.
        user.createdAtMicros = 1714552200000000;
        SessionStorage(preferences()).saveUser(user);

        // A second storage object over the reopened store, so the user can only come from what was
        // stored.
        SessionStorage nextRun(m_preferences->reopen());
        QCOMPARE(nextRun.readUser(), user);
    }

    void unreadableUsersReadAsNone_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expectedErrors");
        // Empty text counts as nothing stored, so it is the one row without an error record.
        QTest::newRow("empty text, no record") << "" << 0;
        QTest::newRow("not JSON") << "{broken" << 1;
        QTest::newRow("a list") << "[]" << 1;
        QTest::newRow("no id") << "{\"email\":\"a@b.c\"}" << 1;
        QTest::newRow("a key of the wrong type")
            << "{\"id\":\"u1\",\"translation_auto\":\"yes\"}" << 1;
    }

    void unreadableUsersReadAsNone()
    {
        QFETCH(QString, stored);
        QFETCH(int, expectedErrors);
        preferences().setString(storage_keys::authUser, stored);
        QCOMPARE(SessionStorage(preferences()).readUser(), std::nullopt);
        QCOMPARE(errorRecords(), expectedErrors);
        // Reading leaves the unreadable text where it is.
        QCOMPARE(preferences().getString(storage_keys::authUser), stored);
    }

    void nothingStoredReadsAsNone()
    {
        QCOMPARE(SessionStorage(preferences()).readUser(), std::nullopt);
        QCOMPARE(errorRecords(), 0);
    }

    void clearRemovesOnlyTheUser()
    {
        AuthUser user;
        user.id = QStringLiteral("u1");
        SessionStorage storage(preferences());
        storage.saveUser(user);
        preferences().setString(storage_keys::appLocale, QStringLiteral("ru"));
        preferences().setString(storage_keys::deviceId, QStringLiteral("device"));
        // A key that ends in the user's id must survive as well.
        preferences().setString(QStringLiteral("translation_global_prefs_u1"),
                                QStringLiteral("{}"));
        storage.clear();
        QCOMPARE(storage.readUser(), std::nullopt);
        QVERIFY(!preferences().contains(storage_keys::authUser));
        // Exactly the three keys set above remain, so nothing else written by saveUser() may be
        // left behind.
        QCOMPARE(preferences().keys().size(), 3);
    }
};

QTEST_GUILESS_MAIN(SessionStorageTest)
#include "tst_session_storage.moc"
