/*
 * Checks how TranslationLanguage normalises language codes, detects the script of a text, and
 * decides from both which texts to translate or which translations to show. Each test slot is fed
 * by the function of the same name ending in _data: QTest runs the slot once for each row, and the
 * slot fetches the columns by name. Later tables build on rules seen in earlier ones, such as the
 * 80% share for Latin text and the removal of mentions. The tests share only constants, so they
 * can run in any order.
 */
#include "features/translation/utils/translation_language.h"

#include <QTest>

#include <optional>

using OptionalText = std::optional<QString>;
using TextMap = QMap<QString, QString>;
using Pairs = QList<std::pair<QString, QString>>;
// Makes the optional known to Qt's meta-type system, through which addColumn stores a value and
// QFETCH reads it back.
Q_DECLARE_METATYPE(OptionalText)

namespace {

// A typed constant is needed because the row operator takes the type from its argument: a bare
// std::nullopt would not match a column of OptionalText.
const OptionalText none = std::nullopt;

// Wraps the code in the optional for the same reason: a plain string literal would be stored as
// QString and not match the column's type.
OptionalText lang(const char* code)
{
    return QString::fromUtf8(code);
}

} // namespace

class TranslationLanguageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // There are three possible results here, en, zh and ru, with en also standing in for a
    // language outside them such as fr. The rows with padding, mixed case, regions and whole words
    // show that a comparison for equality with "zh" or "ru" would not be enough.
    void normalize_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QString() << "en";
        QTest::newRow("empty") << ""
                               << "en";
        QTest::newRow("padded upper EN") << "  EN "
                                         << "en";
        QTest::newRow("english") << "english"
                                 << "en";
        QTest::newRow("french falls back") << "fr"
                                           << "en";
        QTest::newRow("zh-Hans") << "zh-Hans"
                                 << "zh";
        QTest::newRow("zh_hant") << "zh_hant"
                                 << "zh";
        QTest::newRow("ZH") << "ZH"
                            << "zh";
        QTest::newRow("Ru") << "Ru"
                            << "ru";
        QTest::newRow("ru-RU padded") << " ru-RU"
                                      << "ru";
        QTest::newRow("russian word") << "russian"
                                      << "ru";
    }
    void normalize()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(TranslationLanguage::normalize(code), expected);
    }

    // Blanks do not count towards the total but punctuation does: "Hello, world!" has 10 Latin
    // letters among 12 characters, 83%, which passes the 80% needed for en. In "你好 world" Han has
    // 2 of 7 and Latin 5 of 7, 71%, so neither wins. "你好世界 ok" is zh with 4 of 6.
    void detectSourceLanguage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptionalText>("expected");
        QTest::newRow("empty") << "" << none;
        QTest::newRow("blanks") << "  \n " << none;
        QTest::newRow("two han of seven") << "你好 world" << none;
        QTest::newRow("four han of six") << "你好世界 ok" << lang("zh");
        // These two characters lie outside the basic Han block, so a check of that block's range
        // alone would miss them.
        QTest::newRow("han extension A") << "㐀㐁" << lang("zh");
        QTest::newRow("cyrillic with punctuation") << "Привет!" << lang("ru");
        QTest::newRow("latin 10 of 12") << "Hello, world!" << lang("en");
        QTest::newRow("latin with accents") << "Ça va très bien" << lang("en");
        QTest::newRow("latin below 80%") << "abc 123" << none;
        QTest::newRow("digits only") << "12345" << none;
        QTest::newRow("emoji only") << "👍" << none;
        // If the emoji counted, "ok" would be 2 of 5 characters, far below 80%.
        QTest::newRow("emoji do not count") << "👍👍👍 ok" << lang("en");
        QTest::newRow("zwj family") << "👨‍👩‍👧" << none;
        // With the name left in, Latin would have 5 of 8 characters, 63%, and the result would be
        // undecided.
        QTest::newRow("mention stripped") << "@张三 hello" << lang("en");
        QTest::newRow("cyrillic half beats fewer han") << "你好 привет" << lang("ru");
        QTest::newRow("other script") << "שלום" << none;
    }
    void detectSourceLanguage()
    {
        QFETCH(QString, text);
        QFETCH(OptionalText, expected);
        QCOMPARE(TranslationLanguage::detectSourceLanguage(text), expected);
    }

    // The rows pin which evidence wins. A long text that is at least 90% Han or Cyrillic overrides
    // the fallback; otherwise a given fallback beats detection, and detection serves when there is
    // no fallback.
    void resolveSourceLanguage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptionalText>("fallback");
        QTest::addColumn<OptionalText>("expected");
        QTest::newRow("mention then latin letters") << "@Иван ok" << none << lang("en");
        QTest::newRow("mention then one letter uses detection") << "@bob я" << none << lang("ru");
        QTest::newRow("mention, mixed letters, fallback")
            << "@bob 你好 ok" << lang("ru") << lang("ru");
        QTest::newRow("short text takes fallback") << "ok" << lang("ru") << lang("ru");
        QTest::newRow("short text detects") << "ok" << none << lang("en");
        // 18 Han characters and 2 Latin letters make exactly 20 letters and exactly 90%, so this
        // row sits on both limits.
        QTest::newRow("20 letters, 90% han beats fallback")
            << "我们明天下午三点在公司门口见面吧好的OK" << lang("en") << lang("zh");
        QTest::newRow("20 letters, 90% cyrillic beats fallback")
            << "Давайте встретимся завтра ok" << lang("zh") << lang("ru");
        // All 24 letters are Latin, yet the fallback zh stays: the override for long texts does
        // not extend to Latin.
        QTest::newRow("long latin uses fallback")
            << "Let us meet tomorrow at three" << lang("zh") << lang("zh");
        QTest::newRow("nothing decidable") << "123" << none << none;
    }
    void resolveSourceLanguage()
    {
        QFETCH(QString, text);
        QFETCH(OptionalText, fallback);
        QFETCH(OptionalText, expected);
        QCOMPARE(TranslationLanguage::resolveSourceLanguage(text, fallback), expected);
    }

    // The share is taken among letters alone, unlike in detection, where punctuation counts too.
    // "Hi 你好" has 2 Han of 4 letters and matches zh, while "Hi 你" has 1 of 3 and does not. Without
    // a letter there is no match for the language asked.
    void matchesLanguageScript_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("digits have no letters") << "en"
                                                << "123" << false;
        QTest::newRow("empty") << "zh"
                               << "  " << false;
        QTest::newRow("two han of four letters") << "zh"
                                                 << "Hi 你好" << true;
        QTest::newRow("one han of three letters") << "zh"
                                                  << "Hi 你" << false;
        QTest::newRow("regional code normalised") << "ru-RU"
                                                  << "Привет мир" << true;
        QTest::newRow("cyrillic is not english") << "en"
                                                 << "Привет" << false;
        QTest::newRow("punctuation ignored") << "en"
                                             << "OK!!! 100%" << true;
        QTest::newRow("mention ignored") << "zh"
                                         << "@张三 hello" << false;
        // "de" is normalised to en first, so Latin text matches it.
        QTest::newRow("unknown code means english") << "de"
                                                    << "Hallo" << true;
    }
    void matchesLanguageScript()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(TranslationLanguage::matchesLanguageScript(language, text), expected);
    }

    // A text is skipped when nothing but emoji is left once mentions and outer blanks are gone. A
    // blank between two emoji is enough to keep the text.
    void shouldSkipOutgoingTranslation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("one emoji") << "👍" << true;
        QTest::newRow("two emoji") << "👍👍" << true;
        QTest::newRow("mention and emoji") << "@bob 👍" << true;
        QTest::newRow("blank between emoji is content") << "👍 👍" << false;
        QTest::newRow("blanks") << "   " << true;
        QTest::newRow("only a mention") << "@bob" << true;
        // The emoji here are held together by invisible joiners, which must count as part of the
        // emoji or the text would seem to have content.
        QTest::newRow("zwj sequence") << "👨‍👩‍👧" << true;
        QTest::newRow("dingbat") << "✅" << true;
        QTest::newRow("words") << "hi" << false;
        QTest::newRow("digits") << "42" << false;
        QTest::newRow("at sign after a letter is no mention") << "mail@bob" << false;
    }
    void shouldSkipOutgoingTranslation()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(TranslationLanguage::shouldSkipOutgoingTranslation(text), expected);
    }

    // The same text can be skipped for one target and not for another: "好的 ok" is half Han, enough
    // for zh, but its Latin half is below the 80% that en needs.
    void shouldSkipTranslation_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("zh: half han") << "zh"
                                      << "好的 ok" << true;
        QTest::newRow("en: latin 50% is below 80%") << "en"
                                                    << "好的 ok" << false;
        // The blank keeps this from being an emoji-only text, but no character is left to count,
        // so there is nothing to translate.
        QTest::newRow("ru: nothing counted") << "ru"
                                             << "👍 👍" << true;
        QTest::newRow("ru: already russian") << "ru-RU"
                                             << "Привет" << true;
        QTest::newRow("en: russian needs translating") << "en"
                                                       << "Привет" << false;
        QTest::newRow("en: already english") << "en"
                                             << "Hello, world!" << true;
        QTest::newRow("zh: english needs translating") << "zh"
                                                       << "Hello" << false;
        QTest::newRow("zh: emoji skipped for any target") << "zh"
                                                          << "👍" << true;
        // Digits count as characters but belong to no script, so their share for zh is 0.
        QTest::newRow("digits are translated") << "zh"
                                               << "123" << false;
        QTest::newRow("empty") << "en"
                               << "" << true;
    }
    void shouldSkipTranslation()
    {
        QFETCH(QString, target);
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(TranslationLanguage::shouldSkipTranslation(target, text), expected);
    }

    void filterOutgoingTranslationTexts_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<OptionalText>("fallback");
        QTest::addColumn<TextMap>("translations");
        QTest::addColumn<Pairs>("expected");
        // The source is detected as English, which removes en. The ru entry goes because "Hello"
        // is not Cyrillic.
        QTest::newRow("source and wrong script dropped")
            << "Hello" << none << TextMap{{"zh", "你好"}, {"en", "Hello"}, {"ru", "Hello"}}
            << Pairs{{"zh", "你好"}};
        QTest::newRow("order zh en ru, trimmed")
            << "你好" << none << TextMap{{"ru", " Привет "}, {"en", "Hello\n"}, {"zh", "你好"}}
            << Pairs{{"en", "Hello"}, {"ru", "Привет"}};
        // The fallback makes the source ru, so en is not dropped as the source language. It goes
        // because "OK" equals "ok" without regard to case; zh goes because it is blank.
        QTest::newRow("same as source ignoring case")
            << "ok" << lang("ru") << TextMap{{"en", "OK"}, {"zh", " "}} << Pairs{};
        // The fallback becomes zh and removes that entry. Detection alone would have called "ok"
        // English and removed en instead.
        QTest::newRow("fallback excluded after normalising")
            << "ok" << lang("ZH-cn") << TextMap{{"zh", "好"}, {"en", "Okay"}, {"ru", "Хорошо"}}
            << Pairs{{"en", "Okay"}, {"ru", "Хорошо"}};
        // No source language is found, so none is excluded; the en entry still goes, being the
        // source text itself.
        QTest::newRow("undecided source excludes nothing")
            << "123" << none << TextMap{{"zh", "一二三"}, {"en", "123"}} << Pairs{{"zh", "一二三"}};
    }
    void filterOutgoingTranslationTexts()
    {
        QFETCH(QString, source);
        QFETCH(OptionalText, fallback);
        QFETCH(TextMap, translations);
        QFETCH(Pairs, expected);
        QCOMPARE(
            TranslationLanguage::filterOutgoingTranslationTexts(source, fallback, translations),
            expected);
    }
};

QTEST_GUILESS_MAIN(TranslationLanguageTest)
#include "tst_translation_language.moc"
