#include "features/chat/data/chat_message_cache.h"
#include "support/temp_preference_store.h"
#include "support/wait_for_task.h"

#include <QTest>

// Removing a user's message caches at sign-out.
class ChatMessageCacheTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clearAllForUserRemovesOnlyThatUsersEntries()
    {
        TempPreferenceStore preferences;
        ChatMessageCache cache(preferences.store());
        const QStringList gone{ChatMessageCache::keyFor("u1", "c2c_u2"),
                               ChatMessageCache::keyFor("u1", "group_g7")};
        const QStringList kept{ChatMessageCache::keyFor("u10", "c2c_u2"),
                               QStringLiteral("chat_messages_cache_u2_c2c_u1"),
                               QStringLiteral("conversation_list_cache_u1"),
                               QStringLiteral("app_locale")};
        for (const QString& key : gone + kept) {
            preferences->setString(key, QStringLiteral("[]"));
        }
        QCOMPARE(gone.first(), QStringLiteral("chat_messages_cache_u1_c2c_u2"));

        waitForTask(cache.clearAllForUser(QStringLiteral("u1")));

        for (const QString& key : gone) {
            QVERIFY2(!preferences->contains(key), qPrintable(key));
        }
        for (const QString& key : kept) {
            QVERIFY2(preferences->contains(key), qPrintable(key));
        }
        // Nothing is left behind on disk either.
        QVERIFY(!preferences.reopen().contains(gone.first()));
    }
};

QTEST_GUILESS_MAIN(ChatMessageCacheTest)
#include "tst_chat_message_cache.moc"
