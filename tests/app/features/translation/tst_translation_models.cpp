/*
 * Checks how translation results, a session's override and the user's translation preferences are
 * read from JSON, combined and written back. Literals pass through one parsing helper into the
 * fromJson functions, and the tests then compare fields. Missing values take defaults, some
 * unsuitable shapes are ignored, and others raise JsonDecodeError; the tests mark where each
 * applies. An override keeps unset fields apart from false ones, so that merging changes only what
 * was set. No state is shared between tests.
 */
#include "core/network/json_decode_error.h"
#include "core/network/json_member_order.h"
#include "features/auth/models/auth_user.h"
#include "features/translation/models/session_translation_override.h"
#include "features/translation/models/translation_result.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// Malformed JSON does not fail here: the document is then null and its object empty. A mistyped
// literal therefore behaves like {} in the test that uses it.
QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

class TranslationModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resultDefaults()
    {
        const TranslationResult result = TranslationResult::fromJson(object("{}"));
        QCOMPARE(result.translation, QString());
        QCOMPARE(result.status, QStringLiteral("completed"));
        QVERIFY(!result.clarification);
        QVERIFY(result.translations.isEmpty());
        QVERIFY(!result.needsClarification());

        // An explicit null is read like a missing key, so the status falls back to its default
        // instead of raising a type error.
        const TranslationResult nulls = TranslationResult::fromJson(
            object(R"({"translation": null, "status": null, "translations": null})"));
        QCOMPARE(nulls.status, QStringLiteral("completed"));
    }

    void resultWithClarificationAndTranslations()
    {
        // The text is kept as a string because it is used twice, once for the values and once for
        // the order of the language names.
        const char* text = R"({
            "translation": "", "status": "needs_clarification", "confidence": 0.5,
            "detected_lang": "en", "target_lang": "zh",
            "clarification": {"options": [3, "河岸", 2.5, true], "word": "bank"},
            "translations": {
                "zh": {"text": "银行", "confidence": 0.99, "is_primary": true},
                "ru": "банк",
                "en": {"text": "bank"}
            }})";
        // QJsonObject sorts its keys, so the parsed object can no longer tell that zh came first.
        // keysAt reads the order from the raw text, and fromJson takes it as a second argument.
        const TranslationResult result = TranslationResult::fromJson(
            object(text), json_member_order::keysAt(QString::fromUtf8(text), {"translations"}));
        QVERIFY(result.needsClarification());
        QVERIFY(result.clarification);
        // Options that are not strings are turned into text, not dropped or refused: 2.5 becomes
        // "2.5" and true becomes "true".
        QCOMPARE(result.clarification->options, QStringList({"3", "河岸", "2.5", "true"}));
        QCOMPARE(result.clarification->question, QString());
        // The ru entry is a bare string instead of an object and is left out without an error. The
        // other two keep the order received, zh before en.
        QCOMPARE(result.translations.keys(), QStringList({"zh", "en"}));
        QCOMPARE(result.translations.value("zh").text, QStringLiteral("银行"));
        QCOMPARE(result.translations.value("zh").confidence, std::optional<double>(0.99));
        QVERIFY(result.translations.value("zh").isPrimary);
        // A missing confidence stays unset, which differs from a confidence of 0, while a missing
        // is_primary means false.
        QVERIFY(!result.translations.value("en").confidence);
        QVERIFY(!result.translations.value("en").isPrimary);
        QVERIFY(!result.translations.contains("ru"));
    }

    // The order list only arranges entries and neither adds nor removes one. With just zh listed,
    // zh comes first and the remaining en and ru follow by name.
    void translationsFollowTheGivenOrder_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("as received")
            << QStringList{"zh", "ru", "en"} << QStringList{"zh", "ru", "en"};
        QTest::newRow("names that are not members are passed over")
            << QStringList{"ru", "de", "en", "zh"} << QStringList{"ru", "en", "zh"};
        QTest::newRow("members the order misses follow by name")
            << QStringList{"zh"} << QStringList{"zh", "en", "ru"};
        QTest::newRow("no order: by name") << QStringList{} << QStringList{"en", "ru", "zh"};
        QTest::newRow("a name twice counts once")
            << QStringList{"ru", "ru", "zh", "en"} << QStringList{"ru", "zh", "en"};
    }

    void translationsFollowTheGivenOrder()
    {
        QFETCH(QStringList, order);
        QFETCH(QStringList, expected);
        // The JSON is the same for each row, so a difference in the result comes from the order
        // alone. The lookup of ru makes sure that texts stay with their names when entries move.
        const TranslationResult result = TranslationResult::fromJson(
            object(R"({"translations": {"zh": {"text": "你好"}, "ru": {"text": "привет"},
                                        "en": {"text": "hello"}}})"),
            order);
        QCOMPARE(result.translations.keys(), expected);
        QCOMPARE(result.translations.value("ru").text, QStringLiteral("привет"));
    }

    // A clarification that is a string counts as absent, and options that are a string give an
    // empty list while the question beside them is still read.
    void clarificationThatIsNoObjectIsIgnored()
    {
        const TranslationResult result =
            TranslationResult::fromJson(object(R"({"clarification": "which one?"})"));
        QVERIFY(!result.clarification);
        const TranslationClarification options =
            TranslationClarification::fromJson(object(R"({"options": "a,b", "question": "?"})"));
        QVERIFY(options.options.isEmpty());
        QCOMPARE(options.question, QStringLiteral("?"));
    }

    // These mismatches must throw, unlike the tolerated ones in the test above: a translations
    // list fails, but a clarification string does not. A wrong type inside a nested entry fails
    // the whole result.
    void wrongTypesFail_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("translation number") << QByteArray(R"({"translation": 5})");
        QTest::newRow("status bool") << QByteArray(R"({"status": true})");
        QTest::newRow("translations list") << QByteArray(R"({"translations": []})");
        QTest::newRow("entry text number")
            << QByteArray(R"({"translations": {"en": {"text": 1}}})");
        QTest::newRow("confidence text")
            << QByteArray(R"({"translations": {"en": {"confidence": "high"}}})");
        QTest::newRow("is_primary text")
            << QByteArray(R"({"translations": {"en": {"is_primary": "yes"}}})");
        QTest::newRow("question list") << QByteArray(R"({"clarification": {"question": []}})");
    }
    void wrongTypesFail()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError,
                                 TranslationResult::fromJson(object(json.constData())));
    }

    // Unset fields are left out, while false counts as set and is written. The language is
    // normalised on writing: RU becomes ru and zh-CN becomes zh.
    void overrideToJsonWritesPresentFieldsOnly()
    {
        const SessionTranslationOverride onlyLanguage{.targetLanguage = QStringLiteral("RU")};
        QCOMPARE(onlyLanguage.toJson(), object(R"({"targetLanguage": "ru"})"));
        QCOMPARE(SessionTranslationOverride{}.toJson(), QJsonObject());

        const SessionTranslationOverride all{.autoTranslate = false,
                                             .targetLanguage = QStringLiteral("zh-CN"),
                                             .showOriginalComparison = true,
                                             .comparisonTranslationExpanded = false};
        QCOMPARE(all.toJson(), object(R"({"autoTranslate": false, "targetLanguage": "zh",
            "showOriginalComparison": true, "comparisonTranslationExpanded": false})"));
    }

    // The columns after the first hold the merged values. The row that sets flags also sets
    // comparisonTranslationExpanded, which changes none of the three values compared.
    void overrideMergesOverGlobal_data()
    {
        QTest::addColumn<QByteArray>("overrideJson");
        QTest::addColumn<bool>("autoTranslate");
        QTest::addColumn<QString>("targetLanguage");
        QTest::addColumn<bool>("showOriginal");
        QTest::newRow("nothing set") << QByteArray("{}") << true << "en" << false;
        QTest::newRow("language normalised")
            << QByteArray(R"({"targetLanguage": "RU"})") << true << "ru" << false;
        QTest::newRow("flags replace")
            << QByteArray(R"({"autoTranslate": false, "showOriginalComparison": true,
                             "comparisonTranslationExpanded": true})")
            << false << "en" << true;
    }
    void overrideMergesOverGlobal()
    {
        QFETCH(QByteArray, overrideJson);
        QFETCH(bool, autoTranslate);
        QFETCH(QString, targetLanguage);
        QFETCH(bool, showOriginal);
        // The global flags are the opposite of those in the row that replaces them, so an override
        // that was not applied would show.
        const TranslationPrefs global{.autoTranslate = true,
                                      .targetLanguage = QStringLiteral("en"),
                                      .showOriginalComparison = false};
        const TranslationPrefs merged =
            SessionTranslationOverride::fromJson(object(overrideJson.constData()))
                .mergeWith(global);
        // The inner parentheses are needed because the macro would otherwise split its arguments
        // at the commas between the braces.
        QCOMPARE(merged, (TranslationPrefs{autoTranslate, targetLanguage, showOriginal}));
    }

    // Decoding keeps RU as it was received; normalising waits until the override is merged or
    // written.
    void overrideFromJsonKeepsLanguageAndChecksTypes()
    {
        QCOMPARE(SessionTranslationOverride::fromJson(object(R"({"targetLanguage": "RU"})"))
                     .targetLanguage,
                 std::optional<QString>(QStringLiteral("RU")));
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, SessionTranslationOverride::fromJson(
                                                      object(R"({"autoTranslate": "yes"})")));
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, SessionTranslationOverride::fromJson(
                                                      object(R"({"targetLanguage": 1})")));
    }

    // Without a user the preferences are on, zh, on. A user's own values replace all three, with
    // zh-CN shortened to zh.
    void prefsFromUser()
    {
        QCOMPARE(TranslationPrefs::fromUser(std::nullopt),
                 (TranslationPrefs{true, QStringLiteral("zh"), true}));
        AuthUser user;
        user.id = QStringLiteral("u1");
        user.translationAuto = false;
        user.translationTargetLanguage = QStringLiteral("zh-CN");
        user.translationShowOriginal = false;
        QCOMPARE(TranslationPrefs::fromUser(user),
                 (TranslationPrefs{false, QStringLiteral("zh"), false}));
        // A user decoded without translation keys takes the user's defaults.
        QCOMPARE(TranslationPrefs::fromUser(AuthUser::fromJson(object(R"({"id": "u2"})"))),
                 (TranslationPrefs{true, QStringLiteral("en"), true}));
    }

    void prefsToJson()
    {
        const TranslationPrefs prefs{.autoTranslate = false,
                                     .targetLanguage = QStringLiteral("ru"),
                                     .showOriginalComparison = true};
        QCOMPARE(prefs.toJson(), object(R"({"autoTranslate": false, "targetLanguage": "ru",
            "showOriginalComparison": true})"));
        // Default-constructed preferences must equal those used when there is no user, so the two
        // sets of defaults have to change together.
        QCOMPARE(TranslationPrefs{}, (TranslationPrefs{true, QStringLiteral("zh"), true}));
    }
};

QTEST_GUILESS_MAIN(TranslationModelsTest)
#include "tst_translation_models.moc"
