/*
 * Checks a cache that keeps cleaned-up translations available across restarts by storing all its
 * entries as one JSON text under a single preference key. Tests write through save() or put a
 * prepared text straight into the store, then look at both read() and the stored entries, since
 * the two can differ. Entries stay in the order in which their keys were first saved, and that
 * order decides which ones are dropped above 500. Each test has its own temporary store.
 */
#include "features/translation/data/translation_cache_entries.h"
#include "features/translation/data/translation_cache_storage.h"
#include "support/temp_preference_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using OptionalText = std::optional<QString>;

class TranslationCacheStorageTest : public QObject {
    Q_OBJECT

private:
    // Has the same form as the keys the cache builds, so key(0), "c2c_u1|m0|ru", is found by
    // read("c2c_u1", "m0", "ru").
    static QString key(int i) { return QStringLiteral("c2c_u1|m%1|ru").arg(i); }

    // A stored cache of `count` entries in order, written as another program version might.
    static void storeEntries(PreferenceStore& store, int count)
    {
        TranslationCacheEntries entries;
        for (int i = 0; i < count; ++i) {
            entries.set(key(i), QStringLiteral("Привет %1").arg(i));
        }
        // Writing to the store directly goes round the trimming in save(), so more than 500
        // entries can be put there.
        store.setString(TranslationCacheStorage::preferenceKey, entries.encode());
    }

    // Decodes the preference anew on each call, so it shows what was really written and not what a
    // cache object may hold. A missing or unreadable value gives an empty set.
    static TranslationCacheEntries storedEntries(PreferenceStore& store)
    {
        const auto entries = TranslationCacheEntries::decode(
            store.getString(TranslationCacheStorage::preferenceKey).value_or(QString()));
        return entries.value_or(TranslationCacheEntries());
    }

private Q_SLOTS:
    void keyedPerConversationMessageAndLanguage()
    {
        TempPreferenceStore preferences;
        TranslationCacheStorage cache(preferences.store());
        // Both conversations use the message id m1, so only the conversation part keeps the two
        // texts apart.
        cache.save("c2c_u1", "m1", "ru", "Привет");
        cache.save("group_g1", "m1", "ru", "Здравствуйте");

        QCOMPARE(cache.read("c2c_u1", "m1", "ru"), OptionalText("Привет"));
        QCOMPARE(cache.read("group_g1", "m1", "ru"), OptionalText("Здравствуйте"));
        QCOMPARE(cache.read("c2c_u2", "m1", "ru"), std::nullopt);
        QCOMPARE(cache.read("c2c_u1", "m2", "ru"), std::nullopt);
        QCOMPARE(cache.read("c2c_u1", "m1", "en"), std::nullopt);
        QCOMPARE(storedEntries(preferences.store()).entries().first().first,
                 QStringLiteral("c2c_u1|m1|ru"));
    }

    void survivesRestart()
    {
        TempPreferenceStore preferences;
        // The cache object is gone at the end of this statement, so the text read below can only
        // come from the reopened store.
        TranslationCacheStorage(preferences.store()).save("c2c_u1", "m1", "zh", "你好");
        TranslationCacheStorage reopened(preferences.reopen());
        QCOMPARE(reopened.read("c2c_u1", "m1", "zh"), OptionalText("你好"));
    }

    void readCleansAndChecksTheScript()
    {
        TempPreferenceStore preferences;
        TranslationCacheStorage cache(preferences.store());
        // save() stores the text as given; cleaning and checking happen in read(). Of these three,
        // "Hello" is rejected as Chinese for its script, and the last holds no translation once
        // cleaned.
        cache.save("c2c_u1", "m1", "zh", "```json\n{\"translation\": \"你好\"}\n```");
        cache.save("c2c_u1", "m2", "zh", "Hello");
        cache.save("c2c_u1", "m3", "ru", "{\"detected_lang\": \"ru\"}");

        QCOMPARE(cache.read("c2c_u1", "m1", "zh"), OptionalText("你好"));
        QCOMPARE(cache.read("c2c_u1", "m2", "zh"), std::nullopt);
        QCOMPARE(cache.read("c2c_u1", "m3", "ru"), std::nullopt);
        // A rejected entry stays stored as it was saved.
        QCOMPARE(storedEntries(preferences.store()).value("c2c_u1|m2|zh"), OptionalText("Hello"));
    }

    void keepsTheNewest500()
    {
        TempPreferenceStore preferences;
        storeEntries(preferences.store(), 500);
        TranslationCacheStorage cache(preferences.store());

        // Saving an existing key again keeps its place: it is still the oldest.
        cache.save("c2c_u1", "m0", "ru", "Снова");
        QCOMPARE(storedEntries(preferences.store()).size(), 500);
        QCOMPARE(storedEntries(preferences.store()).entries().first(),
                 std::make_pair(key(0), QStringLiteral("Снова")));

        // The 501st key pushes out the first in line. That is m0, even though it was written a
        // moment ago, because saving it again did not move it to the end.
        cache.save("c2c_u1", "new", "ru", "Новый");
        const TranslationCacheEntries entries = storedEntries(preferences.store());
        QCOMPARE(entries.size(), 500);
        QCOMPARE(entries.entries().first().first, key(1));
        QCOMPARE(entries.entries().last().first, QStringLiteral("c2c_u1|new|ru"));
        QCOMPARE(cache.read("c2c_u1", "m0", "ru"), std::nullopt);
    }

    void anOversizedStoreIsTrimmedOnTheNextSave()
    {
        TempPreferenceStore preferences;
        storeEntries(preferences.store(), 503);
        // 503 entries and a new one make 504, so the four oldest, m0 to m3, go and m4 becomes the
        // first.
        TranslationCacheStorage(preferences.store()).save("c2c_u1", "new", "ru", "Новый");
        const TranslationCacheEntries entries = storedEntries(preferences.store());
        QCOMPARE(entries.size(), 500);
        QCOMPARE(entries.entries().first().first, key(4));
    }

    // One bad spot makes the whole store count as empty; entries before it are not rescued. The
    // raw string literals hand the escapes to the decoder unchanged.
    void malformedStoreReadsAsEmpty_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not json") << "{oops";
        QTest::newRow("a list") << R"(["c2c_u1|m1|ru", "Привет"])";
        QTest::newRow("a value that is no text") << R"({"c2c_u1|m1|ru": 5})";
        QTest::newRow("trailing comma") << R"({"c2c_u1|m1|ru": "Привет",})";
        QTest::newRow("bad escape") << R"({"c2c_u1|m1|ru": "\x41"})";
        QTest::newRow("blank in a code escape") << R"({"c2c_u1|m1|ru": "\u 041"})";
        QTest::newRow("sign in a code escape") << R"({"c2c_u1|m1|ru": "\u+041"})";
        QTest::newRow("text after the object") << R"({"c2c_u1|m1|ru": "Привет"} x)";
    }
    void malformedStoreReadsAsEmpty()
    {
        QFETCH(QString, stored);
        TempPreferenceStore preferences;
        preferences->setString(TranslationCacheStorage::preferenceKey, stored);
        TranslationCacheStorage cache(preferences.store());

        QCOMPARE(cache.read("c2c_u1", "m1", "ru"), std::nullopt);
        // Reading leaves the malformed text where it is; only the next save replaces it, and then
        // with just the new entry.
        QCOMPARE(preferences->getString(TranslationCacheStorage::preferenceKey),
                 OptionalText(stored));

        cache.save("c2c_u1", "m2", "ru", "Пока");
        QCOMPARE(storedEntries(preferences.store()).size(), 1);
        QCOMPARE(cache.read("c2c_u1", "m2", "ru"), OptionalText("Пока"));
    }

    void aValueOfAnotherKindReadsAsEmpty()
    {
        TempPreferenceStore preferences;
        // A boolean under the cache's key must neither break reading nor block the save that
        // overwrites it with text.
        preferences->setBool(TranslationCacheStorage::preferenceKey, true);
        TranslationCacheStorage cache(preferences.store());
        QCOMPARE(cache.read("c2c_u1", "m1", "ru"), std::nullopt);
        cache.save("c2c_u1", "m1", "ru", "Да");
        QCOMPARE(cache.read("c2c_u1", "m1", "ru"), OptionalText("Да"));
    }

    void storedFormIsJsonAndRoundTrips()
    {
        // Collects what needs care in JSON: quotes, backslashes, control characters, half of a
        // surrogate pair and a complete pair.
        const QString awkward =
            QStringLiteral("quote \" backslash \\ slash / line\nbreak tab\t bell\a ") +
            QChar(0xD83D) + QStringLiteral(" lone, pair ") + QStringLiteral("👍");
        TranslationCacheEntries entries;
        entries.set(QStringLiteral("k|\"|en"), awkward);
        // "b" is set before "a" so that sorting the keys would show up as a changed order in the
        // comparison below.
        entries.set(QStringLiteral("b"), QStringLiteral("second"));
        entries.set(QStringLiteral("a"), QStringLiteral("third"));

        const QString encoded = entries.encode();
        const auto decoded = TranslationCacheEntries::decode(encoded);
        QVERIFY(decoded);
        QCOMPARE(decoded->entries(), entries.entries());

        QJsonParseError error{};
        // Qt's own parser confirms that the stored form is standard JSON. QJsonObject does not
        // keep the order of insertion, so only the count and one value are compared here.
        const QJsonObject asJson = QJsonDocument::fromJson(encoded.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(asJson.size(), 3);
        QCOMPARE(asJson.value("b").toString(), QStringLiteral("second"));
    }
};

QTEST_GUILESS_MAIN(TranslationCacheStorageTest)
#include "tst_translation_cache_storage.moc"
