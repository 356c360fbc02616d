/*
 * Checks the log blocks that TranslationFlowBlocks builds as text for the steps of a translation:
 * the request, the finished stream, cache decisions and the client's choice of what to display.
 * Two tests compare a whole block, so label padding, line order and the closing rule are fixed
 * there. The others look for single lines or call the diagnosis directly. The tests share only the
 * constant closing rule, so their order does not matter.
 */
#include "features/translation/utils/translation_flow_blocks.h"

#include <QTest>

namespace {

// One corner and 40 dashes close a block. Both whole-block comparisons end with this string, so
// another length in the code under test fails them.
const QString rule = u"┗" + QString(40, u'─');

} // namespace

class TranslationFlowBlocksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requestBlockPadsLabels()
    {
        // The two target languages differ so that a swap would show: zh-CN must appear as
        // sessionTargetLang and zh as requestTargetLang. The blanks, newline and tab in the source
        // text must collapse to one blank, or the value would spread over several log lines.
        const QString block = TranslationFlowBlocks::request(TranslationFlowRequest{
            .requestBody = QJsonObject{{"text", "Hi"}},
            .direction = "incoming",
            .messageKey = "m1",
            .normalizedTargetLanguage = "zh",
            .scope = "c2c_u1",
            .targetLanguage = "zh-CN",
            .sourceText = "  Hello \n\t world ",
            .translateAllSupported = true,
        });
        // Labels are padded to 20 columns before the colon: messageKey has 10 letters and gets 10
        // blanks. translateAllSupported has 21 letters, so it gets none and is not cut.
        QCOMPARE(block, QStringList({
                                        "┏━━ Translation · REQUEST [c2c_u1] ━━",
                                        "┃ messageKey          : m1",
                                        "┃ direction           : incoming",
                                        "┃ sessionTargetLang   : zh-CN",
                                        "┃ requestTargetLang   : zh",
                                        "┃ translateAllSupported: true",
                                        "┃ sourceText          : Hello world",
                                        "┃ apiBody             : {\"text\":\"Hi\"}",
                                        rule,
                                    })
                            .join('\n'));
    }

    void doneBlock()
    {
        // zh is given before en and must be printed first, where sorting by name would swap them.
        // Each entry's script is checked against its own language, so Hello is OK under [en]
        // although the request asked for zh.
        const QString block = TranslationFlowBlocks::streamDone(TranslationFlowDone{
            .bufferLength = 4,
            .deltaCount = 3,
            .detectedLanguage = std::nullopt,
            .messageKey = "m1",
            .primaryTranslation = "你好",
            .requestTargetLanguage = "zh",
            .responseTargetLanguage = "zh",
            .scope = "s",
            .status = "completed",
            .translations = {{"zh", "你好"}, {"en", "Hello"}},
        });
        QCOMPARE(block, QStringList({
                                        "┏━━ Translation · API DONE [s] ━━━",
                                        "┃ messageKey          : m1",
                                        "┃ status              : completed",
                                        "┃ requestTargetLang   : zh",
                                        "┃ responseTargetLang  : zh",
                                        "┃ detectedLang        : null",
                                        "┃ primaryTranslation  : 你好 (script OK)",
                                        "┃   [zh] 你好 (script OK)",
                                        "┃   [en] Hello (script OK)",
                                        "┃ streamDeltas        : 3",
                                        "┃ streamBufferLength  : 4",
                                        "┃ diagnosis           : none",
                                        rule,
                                    })
                            .join('\n'));
    }

    void doneDiagnosisListsFindingsInOrder()
    {
        // Three findings apply at once: en was answered for ru, the primary text is not Cyrillic,
        // and the map has no ru entry. They are joined with " | " in that order.
        TranslationFlowDone done{.primaryTranslation = "你好",
                                 .requestTargetLanguage = "ru",
                                 .responseTargetLanguage = "en",
                                 .translations = {{"en", "Hello"}}};
        QCOMPARE(
            TranslationFlowBlocks::doneDiagnosis(done),
            QStringLiteral("responseTargetLang(en)≠request(ru) → 服务端目标语言不一致 | "
                           "primary 文本不符合 requestTargetLang(ru) → 多半是 API 返回了错误语种 | "
                           "translations 缺少 [ru] → 客户端无法从 map 取目标语种"));

        // Each change switches off one finding: RU-ru is normalised to ru before the comparison, a
        // blank primary text is not checked for script, and an empty map is not reported as
        // lacking ru.
        done.responseTargetLanguage = "RU-ru";
        done.primaryTranslation = "  ";
        done.translations.clear();
        QCOMPARE(TranslationFlowBlocks::doneDiagnosis(done), QStringLiteral("none"));
    }

    void previewsCollapseAndCut()
    {
        // The text is 130 characters long, so the preview keeps 120 and adds three dots. Latin
        // letters under an expected ru give the mismatch mark.
        const QString longText = QString(130, u'a');
        const QString block = TranslationFlowBlocks::cacheRejected(longText, "m", "ru");
        QVERIFY(block.contains(u"┃ cachedText          : " + QString(120, u'a') +
                               u"... (script MISMATCH!)\n"));
        QVERIFY(block.contains("┃ action              : 忽略错误缓存，重新请求 API"));
        // A blank text leaves an empty preview without a script verdict.
        QVERIFY(TranslationFlowBlocks::cacheHit("  ", "m", "ru")
                    .contains("┃ cachedText          :  \n"));
    }

    void clientBlocks()
    {
        const QString incoming = TranslationFlowBlocks::clientResolve(TranslationFlowClientResolve{
            .direction = "incoming",
            .displayText = "Hello",
            .isOutgoing = false,
            .messageKey = "m",
            .scope = "s",
            .selectedFrom = "translations[zh]",
            .expectedLanguage = "zh",
        });
        QVERIFY(incoming.contains("┃ expectedForUI       : zh\n"));
        QVERIFY(incoming.contains("┃ scriptCheck         : MISMATCH expected=zh\n"));
        QVERIFY(incoming.contains("┃ storedTranslations  : (empty)\n"));

        // An outgoing message has several targets, so no single language is expected and no script
        // is compared. The stored entry is listed without a verdict.
        const QString outgoing = TranslationFlowBlocks::clientResolve(TranslationFlowClientResolve{
            .isOutgoing = true,
            .storedTranslations = {{"ru", "Привет"}},
        });
        QVERIFY(outgoing.contains("┃ expectedForUI       : multi (exclude source)\n"));
        QVERIFY(outgoing.contains("┃ scriptCheck         : outgoing\n"));
        QVERIFY(outgoing.contains("┃   [ru] Привет\n"));

        // The first argument is the buffer and the third the primary text; the absent buffer is
        // printed as null.
        const QString rejected =
            TranslationFlowBlocks::clientRejectedFallback(std::nullopt, "m", "Hi", "ru");
        QVERIFY(rejected.contains("┃ primary (rejected)  : Hi\n"));
        QVERIFY(rejected.contains("┃ buffer (rejected)   : null\n"));
    }
};

QTEST_GUILESS_MAIN(TranslationFlowBlocksTest)
#include "tst_translation_flow_blocks.moc"
