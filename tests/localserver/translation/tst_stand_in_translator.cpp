#include "features/translation/utils/translation_language.h"
#include "localserver/translation/delta_splitter.h"
#include "localserver/translation/phrase_book.h"
#include "localserver/translation/stand_in_translator.h"

#include <QTest>

using namespace localserver;

class StandInTranslatorTest : public QObject {
    Q_OBJECT

private:
    // Both flags are off: only the target language is asked for, and an ambiguous word is
    // translated instead of answered with a question.
    static QString translate(const QString& text, const QString& target)
    {
        return StandInTranslator::builtIn().translate(text, target, false, false).primary().text;
    }

private Q_SLOTS:
    // A lower bound, so phrases can be added without touching this test.
    void phraseBookHoldsAFewHundredPhrases() { QVERIFY(PhraseBook::builtIn().size() >= 250); }

    void phraseBook_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en to zh") << "Where are you?"
                                  << "zh"
                                  << "你在哪里？";
        // Case, outer blanks and runs of blanks are ignored for the lookup, but the input's "!!"
        // replaces the question mark the phrase would normally carry.
        QTest::newRow("case, blanks, punctuation follow the input") << "  where   ARE you!! "
                                                                    << "ru"
                                                                    << "Где ты!!";
        QTest::newRow("no punctuation given, none put back") << "see you tomorrow"
                                                             << "zh"
                                                             << "明天见";
        // The closing mark is converted to the target's form: full-width "？" becomes "?".
        QTest::newRow("zh to ru, full-width punctuation") << "你在哪里？"
                                                          << "ru"
                                                          << "Где ты?";
        // The phrase is properly written with "ё"; typing "е" must find it as well.
        QTest::newRow("ё read as е") << "Все хорошо"
                                     << "en"
                                     << "Everything is fine";
        QTest::newRow("typographic apostrophe") << "I’m busy."
                                                << "zh"
                                                << "我很忙。";
        QTest::newRow("comma variants") << "我很好,谢谢"
                                        << "en"
                                        << "I'm fine, thank you";
        QTest::newRow("sentence by sentence, zh joins without blanks") << "Hello! How are you?"
                                                                       << "zh"
                                                                       << "你好！你好吗？";
        // Each sentence is looked up by itself and keeps its own ending, "。" becoming "." and "！"
        // becoming "!", with a blank put between them for Russian.
        QTest::newRow("sentence by sentence into ru") << "谢谢。明天见！"
                                                      << "ru"
                                                      << "Спасибо. До завтра!";
        // The Chinese text has a comma where the English has a full stop, so the two sentences
        // have to be matched together as one phrase.
        QTest::newRow("the group-created notice") << "Group created. Start chatting!"
                                                  << "zh"
                                                  << "群聊已创建，开始聊天吧！";
        QTest::newRow("the notice from Russian") << "Группа создана. Начните общение!"
                                                 << "en"
                                                 << "Group created. Start chatting!";
        // The capital comes from the stored phrase and does not follow the lower-case input.
        QTest::newRow("numbers") << "seven"
                                 << "ru"
                                 << "Семь";
        QTest::newRow("already in the target language") << "Привет, как дела?"
                                                        << "ru"
                                                        << "Привет, как дела?";
    }
    void phraseBook()
    {
        QFETCH(QString, text);
        QFETCH(QString, target);
        QFETCH(QString, expected);
        QCOMPARE(translate(text, target), expected);
    }

    void confidenceTellsPhraseBookFromGloss()
    {
        const StandInTranslator& translator = StandInTranslator::builtIn();
        // The two values are far apart so that a caller can tell a phrase-book hit from a gloss by
        // confidence alone.
        QCOMPARE(translator.translate(u"Thank you", "ru", false, false).primary().confidence, 0.99);
        QCOMPARE(translator.translate(u"Quantum flux capacitor", "ru", false, false)
                     .primary()
                     .confidence,
                 0.1);
    }

    // The client shows an own message's translation only when it is in its language's script.
    void fallbackIsMarkedAndInTheTargetScript_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");
        // Three unknown words in a row leave a single ellipsis, not one each.
        QTest::newRow("en to zh: known words, unknown dropped") << "my friend likes quantum physics"
                                                                << "zh"
                                                                << "【演示译文】我的朋友…";
        QTest::newRow("en to ru: unknown words spelled in cyrillic")
            << "my friend Boris, hello!"
            << "ru"
            << "[демо-перевод] мой друг борис, привет!";
        QTest::newRow("ru to en: unknown words spelled in latin")
            << "мой друг Шарик"
            << "en"
            << "[demo translation] my friend sharik";
        // Chinese has no blanks to split at, so the longest known word wins at each place: 我们, 明天,
        // 去, 机场. The remaining 吧 is unknown and turns into the ellipsis.
        QTest::newRow("zh to en: longest words first, unknown han dropped")
            << "我们明天去机场吧"
            << "en"
            << "[demo translation] we tomorrow go airport …";
        QTest::newRow("zh to ru") << "公共汽车很贵"
                                  << "ru"
                                  << "[демо-перевод] автобус очень дорого";
        // Kana is dropped like unknown Han, while emoji and digits pass through.
        QTest::newRow("other scripts and emoji") << "こんにちは 👍 42"
                                                 << "en"
                                                 << "[demo translation] … 👍 42";
        // Han already in the text is kept as it is, and the blanks between words disappear for
        // Chinese.
        QTest::newRow("mixed latin and han into zh") << "hello 世界 and 朋友"
                                                     << "zh"
                                                     << "【演示译文】你好世界和朋友";
        QTest::newRow("hyphenated russian word") << "говорю по-русски"
                                                 << "en"
                                                 << "[demo translation] govoryu po-russki";
    }
    void fallbackIsMarkedAndInTheTargetScript()
    {
        QFETCH(QString, text);
        QFETCH(QString, target);
        QFETCH(QString, expected);
        const QString result = translate(text, target);
        QCOMPARE(result, expected);
        // Uses the script check from the application's own code, marker included, so a gloss that
        // check would reject fails here even if the table expects it.
        QVERIFY(TranslationLanguage::matchesLanguageScript(target, result));
    }

    void allLanguagesPutTheTargetFirst()
    {
        // The first flag asks for all languages. The target ru comes first, then zh, and the
        // source language en is also listed, with the text unchanged.
        const StandInTranslation result =
            StandInTranslator::builtIn().translate(u"Good morning", "ru", true, false);
        QCOMPARE(result.detectedLanguage, std::optional<QString>("en"));
        QCOMPARE(result.texts.size(), 3);
        QCOMPARE(result.texts.at(0).language, QStringLiteral("ru"));
        QCOMPARE(result.texts.at(0).text, QStringLiteral("Доброе утро"));
        QCOMPARE(result.texts.at(1).text, QStringLiteral("早上好"));
        QCOMPARE(result.texts.at(2).text, QStringLiteral("Good morning"));
    }

    void clarificationOnlyWhenAsked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("options");
        // The question is written in the target language and quotes the word in lower case,
        // although the input has a capital.
        QTest::newRow("bank into zh")
            << "Bank"
            << "zh"
            << "“bank”是指哪个意思？" << QStringList{"银行（金融机构）", "河岸"};
        QTest::newRow("коса into en")
            << "коса"
            << "en"
            << "Which meaning of “коса” do you mean?" << QStringList{"braid", "scythe", "sandbar"};
        QTest::newRow("打 into ru") << "打"
                                    << "ru"
                                    << "Какое значение слова «打» вы имеете в виду?"
                                    << QStringList{"ударить", "позвонить", "играть"};
    }
    void clarificationOnlyWhenAsked()
    {
        QFETCH(QString, text);
        QFETCH(QString, target);
        QFETCH(QString, question);
        QFETCH(QStringList, options);
        const StandInTranslator& translator = StandInTranslator::builtIn();
        const StandInTranslation asked = translator.translate(text, target, false, true);
        QVERIFY(asked.clarification);
        // A question takes the place of the translation, so no texts come with it.
        QVERIFY(asked.texts.isEmpty());
        QCOMPARE(asked.clarification->question, question);
        QCOMPARE(asked.clarification->options, options);
        // The same word with the flag off must not raise the question.
        QVERIFY(!translator.translate(text, target, false, false).clarification);
    }

    void deltas_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        // Blanks stay at the end of the piece before them, both of them after "Good", so joining
        // the pieces needs no separator.
        QTest::newRow("words keep their blanks")
            << "Good  morning to you" << QStringList{"Good  ", "morning ", "to ", "you"};
        // Five characters give pieces of 2, 2 and 1.
        QTest::newRow("chinese two by two") << "你在哪里？" << QStringList{"你在", "哪里", "？"};
        // Each of these characters takes two QChars. Counting QChars would give three pieces of
        // one character instead of 2 and 1.
        QTest::newRow("surrogate pairs stay whole") << "𠀀𠀁𠀂" << QStringList{"𠀀𠀁", "𠀂"};
        // One thumb is a base emoji plus a skin tone, four QChars in all, and has to count as one
        // character.
        QTest::newRow("emoji with skin tone stays whole")
            << "👍🏽👍🏽👍🏽" << QStringList{"👍🏽👍🏽", "👍🏽"};
        QTest::newRow("single character") << "好" << QStringList{"好"};
    }
    void deltas()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QCOMPARE(splitIntoDeltas(text), pieces);
        // Readers rebuild the text by appending deltas, so the pieces must add up to it exactly.
        QCOMPARE(splitIntoDeltas(text).join(QString()), text);
    }
};

QTEST_GUILESS_MAIN(StandInTranslatorTest)
#include "tst_stand_in_translator.moc"
