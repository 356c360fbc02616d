/*
 * Tests ChatTranslationPrefsStorage, which keeps its settings as JSON text under one preference
 * key, nested as user, then chat, then fields. The read tests plant raw text under that key and
 * compare the decoded override, while the save tests compare the whole stored object afterwards,
 * so damage to neighbouring entries shows too. Each row opens its own TempPreferenceStore, so rows
 * share no state and can run in any order.
 */
#include "features/chat/data/chat_translation_prefs_storage.h"
#include "support/temp_preference_store.h"

#include <QJsonDocument>
#include <QTest>

namespace {

using Override = SessionTranslationOverride;

// Turns an override into text so that a missing one ("none") differs from one without fields
// ("{}"). QJsonObject keeps its keys sorted, so the text does not depend on the order in which
// fields were set.
QString describe(const std::optional<Override>& value)
{
    if (!value) {
        return QStringLiteral("none");
    }
    return QString::fromUtf8(QJsonDocument(value->toJson()).toJson(QJsonDocument::Compact));
}

// A missing key, text that is not JSON and a root that is not an object all come back as an empty
// object.
QJsonObject storedObject(TempPreferenceStore& preferences)
{
    const auto text = preferences->getString(ChatTranslationPrefsStorage::preferenceKey);
    return text ? QJsonDocument::fromJson(text->toUtf8()).object() : QJsonObject();
}

// A literal that does not parse gives an empty object without any error, so a typing slip in an
// expected value appears as a failed comparison.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

// Each user's per-chat translation settings over the real preference store: the current form,
// the older form without users, and stored values that are broken in whole or in part.
class ChatTranslationPrefsStorageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readOverride_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("conversationId");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("expected");

        // u1 has an object entry for c2c_a and a bare boolean for c2c_b, while u2 has a different
        // entry for the same c2c_a. That covers both entry shapes and the separation of users.
        const QString both =
            R"({"u1":{"c2c_a":{"targetLanguage":"ru"},"c2c_b":true},"u2":{"c2c_a":{"autoTranslate":false}}})";
        // A null QString means that the key is never written, which is not the same as storing an
        // empty text.
        QTest::newRow("nothing stored") << QString() << "c2c_a"
                                        << "u1"
                                        << "none";
        QTest::newRow("only the language") << both << "c2c_a"
                                           << "u1"
                                           << R"({"targetLanguage":"ru"})";
        QTest::newRow("another user's entry") << both << "c2c_a"
                                              << "u2"
                                              << R"({"autoTranslate":false})";
        // A bare true inside a user's object is read as autoTranslate alone, with the other fields
        // unset.
        QTest::newRow("a boolean entry") << both << "c2c_b"
                                         << "u1"
                                         << R"({"autoTranslate":true})";
        QTest::newRow("no entry for the chat") << both << "c2c_c"
                                               << "u1"
                                               << "none";
        QTest::newRow("empty conversation id") << both << ""
                                               << "u1"
                                               << "none";
        // In the older form the chat ids sit at the top level with boolean values, so the flag
        // answers for whichever user asks.
        QTest::newRow("legacy flag") << R"({"c2c_a":false,"c2c_b":true})"
                                     << "c2c_a"
                                     << "u1"
                                     << R"({"autoTranslate":false})";
        // An empty user id still finds a flag in the older form, although saving without a user
        // writes nothing.
        QTest::newRow("legacy flag without a user") << R"({"c2c_a":false})"
                                                    << "c2c_a"
                                                    << ""
                                                    << R"({"autoTranslate":false})";
        QTest::newRow("empty object is not legacy") << "{}"
                                                    << "c2c_a"
                                                    << "u1"
                                                    << "none";
        QTest::newRow("not JSON") << "{not json"
                                  << "c2c_a"
                                  << "u1"
                                  << "none";
        // Valid JSON, but the root is an array, so there is neither a user nor a chat to look up.
        QTest::newRow("an array") << "[true]"
                                  << "c2c_a"
                                  << "u1"
                                  << "none";
        // The string under u0 neither makes the value count as the older form nor hides the good
        // entry of u1.
        QTest::newRow("a malformed user beside a good one")
            << R"({"u0":"broken","u1":{"c2c_a":{"showOriginalComparison":false}}})"
            << "c2c_a"
            << "u1"
            << R"({"showOriginalComparison":false})";
        // The result is "none" and not "{}": an entry whose only member has the wrong type counts
        // as no override.
        QTest::newRow("an entry with a member of the wrong type")
            << R"({"u1":{"c2c_a":{"autoTranslate":"yes"}}})"
            << "c2c_a"
            << "u1"
            << "none";
        QTest::newRow("an entry that is a number") << R"({"u1":{"c2c_a":3}})"
                                                   << "c2c_a"
                                                   << "u1"
                                                   << "none";
    }

    void readOverride()
    {
        QFETCH(QString, stored);
        QFETCH(QString, conversationId);
        QFETCH(QString, userId);
        QFETCH(QString, expected);
        TempPreferenceStore preferences;
        // isNull and not isEmpty, so a row could still store an empty text on purpose.
        if (!stored.isNull()) {
            preferences->setString(ChatTranslationPrefsStorage::preferenceKey, stored);
        }
        const ChatTranslationPrefsStorage storage(preferences.store());
        QCOMPARE(describe(storage.readOverride(conversationId, userId)), expected);
    }

    void saveKeepsEveryReadableEntry_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QJsonObject>("expected");

        // What the call in the test must leave behind for u1 and c2c_a. The rows insert it at %1,
        // so a change to the call's arguments has to be made here as well.
        const char* saved =
            R"({"autoTranslate":false,"targetLanguage":"ru","showOriginalComparison":true,)"
            R"("comparisonTranslationExpanded":true})";
        QTest::newRow("nothing stored")
            << QString() << json(QStringLiteral(R"({"u1":{"c2c_a":%1}})").arg(saved).toUtf8());
        // Saving converts the whole value: c2c_b, which the call does not touch, moves under u1
        // and turns from false into {"autoTranslate":false}.
        QTest::newRow("legacy flags move to the user")
            << R"({"c2c_a":true,"c2c_b":false})"
            << json(QStringLiteral(R"({"u1":{"c2c_a":%1,"c2c_b":{"autoTranslate":false}}})")
                        .arg(saved)
                        .toUtf8());
        QTest::newRow("other users and chats stay")
            << R"({"u1":{"c2c_z":{"targetLanguage":"en"}},"u2":{"c2c_a":{"autoTranslate":true}}})"
            << json(QStringLiteral(R"({"u1":{"c2c_z":{"targetLanguage":"en"},"c2c_a":%1},)"
                                   R"("u2":{"c2c_a":{"autoTranslate":true}}})")
                        .arg(saved)
                        .toUtf8());
        // u0 holds an array and is dropped by the save, while u2 survives unchanged.
        QTest::newRow("one malformed user costs only itself")
            << R"({"u0":[1],"u2":{"c2c_a":{"autoTranslate":true}}})"
            << json(QStringLiteral(R"({"u1":{"c2c_a":%1},"u2":{"c2c_a":{"autoTranslate":true}}})")
                        .arg(saved)
                        .toUtf8());
        // Nothing is merged: the old "zh" and the unknown member "extra" are both gone afterwards.
        QTest::newRow("the chat's old entry is replaced whole")
            << R"({"u1":{"c2c_a":{"targetLanguage":"zh","extra":1}}})"
            << json(QStringLiteral(R"({"u1":{"c2c_a":%1}})").arg(saved).toUtf8());
        QTest::newRow("undecodable value starts afresh")
            << "nonsense" << json(QStringLiteral(R"({"u1":{"c2c_a":%1}})").arg(saved).toUtf8());
    }

    void saveKeepsEveryReadableEntry()
    {
        QFETCH(QString, stored);
        QFETCH(QJsonObject, expected);
        TempPreferenceStore preferences;
        if (!stored.isNull()) {
            preferences->setString(ChatTranslationPrefsStorage::preferenceKey, stored);
        }
        ChatTranslationPrefsStorage storage(preferences.store());
        // " RU-ru" is stored as "ru": the blank, the capitals and the region part are all removed.
        storage.saveFullSessionSettings(false, true, "c2c_a", true, " RU-ru", "u1");
        // The entire object is compared, so a lost neighbour or a stray extra entry fails as well.
        // Key order plays no part in comparing QJsonObjects.
        QCOMPARE(storedObject(preferences), expected);
        // Read back through a reopened store and a new storage object, so the result cannot come
        // from anything the first storage object remembers.
        QCOMPARE(
            describe(ChatTranslationPrefsStorage(preferences.reopen()).readOverride("c2c_a", "u1")),
            describe(Override{false, QStringLiteral("ru"), true, true}));
    }

    void saveNeedsUserChatAndAField_data()
    {
        QTest::addColumn<QString>("conversationId");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("anyField");
        // Each row lacks exactly one of the three things a save needs, so a failing row points at
        // the condition that broke.
        QTest::newRow("no user") << "c2c_a"
                                 << "" << true;
        QTest::newRow("no chat") << ""
                                 << "u1" << true;
        QTest::newRow("no field") << "c2c_a"
                                  << "u1" << false;
    }

    void saveNeedsUserChatAndAField()
    {
        QFETCH(QString, conversationId);
        QFETCH(QString, userId);
        QFETCH(bool, anyField);
        TempPreferenceStore preferences;
        ChatTranslationPrefsStorage storage(preferences.store());
        storage.saveOverride(conversationId,
                             anyField ? Override{.autoTranslate = true} : Override{}, userId);
        // The key itself must be absent; even an empty "{}" would count as a write.
        QVERIFY(!preferences->contains(ChatTranslationPrefsStorage::preferenceKey));
    }

    // One id contains a user and a chat joined by "|", and another, "u", is the beginning of "u1".
    // A lookup by joined text or by prefix could mix them up. All saves come before the first
    // read, so an overwritten entry would show.
    void usersWithLookalikeIdsStayApart()
    {
        TempPreferenceStore preferences;
        ChatTranslationPrefsStorage storage(preferences.store());
        storage.saveOverride("c2c_a", Override{.targetLanguage = "en"}, "u1");
        storage.saveOverride("c2c_a", Override{.targetLanguage = "ru"}, "u1|c2c_a");
        storage.saveOverride("c2c_a", Override{.targetLanguage = "zh"}, "u");
        QCOMPARE(describe(storage.readOverride("c2c_a", "u1")), R"({"targetLanguage":"en"})");
        QCOMPARE(describe(storage.readOverride("c2c_a", "u1|c2c_a")), R"({"targetLanguage":"ru"})");
        QCOMPARE(describe(storage.readOverride("c2c_a", "u")), R"({"targetLanguage":"zh"})");
    }
};

QTEST_GUILESS_MAIN(ChatTranslationPrefsStorageTest)
#include "tst_chat_translation_prefs_storage.moc"
