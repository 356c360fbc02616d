/*
 * Runs the message cache against a temporary preference store and checks what is stored, what is
 * read back and what is removed. A test either saves through the cache or plants raw text under
 * `keyFor`, then reads through the cache or looks into the store directly. Reopening the store
 * shows what reached the disk and not just the memory. Tasks are driven to their end by
 * `waitForTask`, except where a save is left pending on purpose. Each test builds its own store,
 * so the tests do not affect each other.
 */
#include "features/chat/data/chat_message_cache.h"
#include "im/message_factory.h"
#include "im/message_json.h"
#include "support/breakable_preference_store.h"
#include "support/temp_preference_store.h"
#include "support/wait_for_task.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// Builds messages oldest first, with ids m0, m1 and so on, one second apart. The fields are fixed
// values, so a record read back from the cache can be compared whole with the one that was saved.
QList<im::MessageRecord> textMessages(int count)
{
    QList<im::MessageRecord> messages;
    for (int i = 0; i < count; ++i) {
        im::MessageRecord message =
            *im::MessageFactory::text(QStringLiteral("text %1").arg(i)).data;
        message.msgID = QStringLiteral("m%1").arg(i);
        message.timestamp = 1'700'000'000 + i;
        message.userID = QStringLiteral("u2");
        message.status = im::MessageStatus::Sent;
        message.riskTypeIdentified = 0;
        messages.append(message);
    }
    return messages;
}

// Wraps the record in an array, because an entry holds a JSON array of messages; a bare object
// counts as corrupt.
QString storedRecord(const QJsonObject& record)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{record}).toJson(QJsonDocument::Compact));
}

} // namespace

// The per-user, per-conversation caches of the last messages of a chat, on the real store.
class ChatMessageCacheTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clearAllForUserRemovesOnlyThatUsersEntries()
    {
        TempPreferenceStore preferences;
        ChatMessageCache cache(preferences.store());
        const QStringList gone{ChatMessageCache::keyFor("u1", "c2c_u2"),
                               ChatMessageCache::keyFor("u1", "group_g7")};
        // Keys that a careless prefix match would also remove. "u10" begins with "u1", and joining
        // "u1_c2c" and "u2" with a plain underscore would give exactly the text of the first key
        // in `gone`. In `chat_messages_cache_u2_c2c_u1` the user is the partner, not the owner.
        const QStringList kept{ChatMessageCache::keyFor("u10", "c2c_u2"),
                               ChatMessageCache::keyFor("u1_c2c", "u2"),
                               ChatMessageCache::keyFor("u1_", "group_g7"),
                               QStringLiteral("chat_messages_cache_u2_c2c_u1"),
                               QStringLiteral("conversation_list_cache_u1"),
                               QStringLiteral("app_locale")};
        for (const QString& key : gone + kept) {
            preferences->setString(key, QStringLiteral("[]"));
        }
        // Pins the stored form of an ordinary key, as changing it would leave existing entries
        // under names that are no longer looked up.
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

    void keysOfDifferentUsersNeverMeet_data()
    {
        QTest::addColumn<QString>("userA");
        QTest::addColumn<QString>("conversationA");
        QTest::addColumn<QString>("userB");
        QTest::addColumn<QString>("conversationB");
        // Joined with plain underscores, both pairs would give `a_c2c_c2c_b`, so the user id has
        // to be escaped or delimited in the key.
        QTest::newRow("underscore in the user id") << "a_c2c"
                                                   << "c2c_b"
                                                   << "a"
                                                   << "c2c_c2c_b";
        QTest::newRow("underscore moved") << "a_b"
                                          << "c2c_c"
                                          << "a"
                                          << "b_c2c_c";
        // If underscores were written as %5F but percent signs left alone, both users would end up
        // as `a%5Fb`. The escape character needs escaping too.
        QTest::newRow("escape text in the id") << "a%5Fb"
                                               << "c2c_c"
                                               << "a_b"
                                               << "c2c_c";
    }

    void keysOfDifferentUsersNeverMeet()
    {
        QFETCH(QString, userA);
        QFETCH(QString, conversationA);
        QFETCH(QString, userB);
        QFETCH(QString, conversationB);
        QVERIFY(ChatMessageCache::keyFor(userA, conversationA) !=
                ChatMessageCache::keyFor(userB, conversationB));

        TempPreferenceStore preferences;
        ChatMessageCache cache(preferences.store());
        waitForTask(cache.save(userA, conversationA, textMessages(2)));
        // Distinct keys are not enough: user B must not read A's entry, and clearing B, which
        // selects entries by user, must leave A's two messages in place.
        QVERIFY(waitForTask(cache.read(userB, conversationB)).isEmpty());
        waitForTask(cache.clearAllForUser(userB));
        QCOMPARE(waitForTask(cache.read(userA, conversationA)).size(), 2);
    }

    void saveKeepsTheNewestFifty_data()
    {
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("kept");
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("fifty") << 50 << 50;
        QTest::newRow("fifty-one") << 51 << 50;
        QTest::newRow("two hundred") << 200 << 50;
    }

    void saveKeepsTheNewestFifty()
    {
        QFETCH(int, saved);
        QFETCH(int, kept);
        TempPreferenceStore preferences;
        ChatMessageCache cache(preferences.store());
        const auto messages = textMessages(saved);

        waitForTask(cache.save("u1", "c2c_u2", messages));

        // A second cache over the reopened store, so the messages must come from what was written
        // and not from memory.
        ChatMessageCache reopened(preferences.reopen());
        const auto read = waitForTask(reopened.read("u1", "c2c_u2"));
        // The oldest messages are cut and the order stays. For 51 saved and 50 kept this is
        // `mid(1)`, so m0 is dropped and m1 to m50 remain.
        QCOMPARE(read, messages.mid(saved - kept));
    }

    void corruptEntriesReadAsEmptyAndAreRemoved_data()
    {
        QJsonObject wrongType = im::messageToJson(textMessages(1).first());
        // The JSON stays well formed and the record complete; only the status has the wrong type,
        // so the failure comes when the message is rebuilt, not when the text is parsed.
        wrongType.insert(QStringLiteral("message_status"), QStringLiteral("sent"));
        QTest::addColumn<QString>("stored");
        QTest::newRow("not JSON") << "[{\"message_msg_id\":";
        QTest::newRow("an object") << "{\"message_msg_id\":\"m1\"}";
        QTest::newRow("a number") << "42";
        QTest::newRow("an element that is not an object") << "[1]";
        QTest::newRow("a record the SDK cannot rebuild") << storedRecord(wrongType);
        // One bad element spoils the whole entry: the good message beside it is not returned
        // either.
        QTest::newRow("one bad element among good ones") << QString::fromUtf8(
            QJsonDocument(QJsonArray{im::messageToJson(textMessages(1).first()), "x"}).toJson());
    }

    void corruptEntriesReadAsEmptyAndAreRemoved()
    {
        QFETCH(QString, stored);
        TempPreferenceStore preferences;
        ChatMessageCache cache(preferences.store());
        const QString key = ChatMessageCache::keyFor("u1", "c2c_u2");
        preferences->setString(key, stored);

        QVERIFY(waitForTask(cache.read("u1", "c2c_u2")).isEmpty());
        // Removed by the read itself, so the broken text is not parsed again on the next opening
        // of the chat.
        QVERIFY(!preferences->contains(key));

        // The next save writes a fresh entry.
        waitForTask(cache.save("u1", "c2c_u2", textMessages(3)));
        QCOMPARE(waitForTask(cache.read("u1", "c2c_u2")).size(), 3);
    }

    void emptyEntriesReadAsEmptyAndStay_data()
    {
        QTest::addColumn<QString>("stored");
        // Unlike corrupt text, an empty array or an empty string is a legitimate "no messages" and
        // the read leaves it alone.
        QTest::newRow("empty array") << "[]";
        QTest::newRow("empty text") << "";
    }

    void emptyEntriesReadAsEmptyAndStay()
    {
        QFETCH(QString, stored);
        TempPreferenceStore preferences;
        ChatMessageCache cache(preferences.store());
        const QString key = ChatMessageCache::keyFor("u1", "c2c_u2");
        preferences->setString(key, stored);
        QVERIFY(waitForTask(cache.read("u1", "c2c_u2")).isEmpty());
        QVERIFY(preferences->contains(key));
        // A conversation without an entry reads the same way as one with an empty entry.
        QVERIFY(waitForTask(cache.read("u1", "c2c_nobody")).isEmpty());
    }

    void absentOrNullRiskTypeReadsAsZero_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("absent") << false;
        QTest::newRow("null") << true;
    }

    void absentOrNullRiskTypeReadsAsZero()
    {
        QFETCH(bool, present);
        // Takes a complete record and changes just the risk field, so the result depends on that
        // field alone. Unlike the wrongly typed status above, an absent or null value here must
        // not discard the entry.
        QJsonObject record = im::messageToJson(textMessages(1).first());
        record.remove(QStringLiteral("message_risk_type_identified"));
        if (present) {
            record.insert(QStringLiteral("message_risk_type_identified"), QJsonValue::Null);
        }
        TempPreferenceStore preferences;
        ChatMessageCache cache(preferences.store());
        preferences->setString(ChatMessageCache::keyFor("u1", "c2c_u2"), storedRecord(record));

        const auto read = waitForTask(cache.read("u1", "c2c_u2"));
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().riskTypeIdentified, 0);
        QCOMPARE(read.first().msgID, QStringLiteral("m0"));
    }

    void aSaveStartedBeforeSignOutCannotOutliveTheClear()
    {
        TempPreferenceStore preferences;
        ChatMessageCache cache(preferences.store());
        // Started but not awaited, so the clear is requested while this save may still be
        // unfinished. The order of these calls is the point of the test.
        auto saving = cache.save("u1", "c2c_u2", textMessages(5));
        waitForTask(cache.clearAllForUser("u1"));
        waitForTask(std::move(saving));
        // Gives the event loop time to run a write that was only queued, which would otherwise
        // land after the check.
        QTest::qWait(10);
        QVERIFY(!preferences->contains(ChatMessageCache::keyFor("u1", "c2c_u2")));
    }

    void aFailedSaveKeepsThePreviousEntry()
    {
        TempPreferenceStore preferences;
        BreakablePreferenceStore breakable(preferences.store());
        ChatMessageCache cache(breakable);
        waitForTask(cache.save("u1", "c2c_u2", textMessages(2)));
        breakable.failWrites = true;
        // The failed write must not surface as an exception, since nothing here catches one, and
        // must not damage the entry: two messages remain, neither seven nor none.
        waitForTask(cache.save("u1", "c2c_u2", textMessages(7)));
        breakable.failWrites = false;
        QCOMPARE(waitForTask(cache.read("u1", "c2c_u2")).size(), 2);
    }
};

QTEST_GUILESS_MAIN(ChatMessageCacheTest)
#include "tst_chat_message_cache.moc"
