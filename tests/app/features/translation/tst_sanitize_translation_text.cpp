/*
 * Passes raw answer texts to sanitizeTranslationText() and compares the cleaned text that comes
 * back. The rows cover code fences, JSON wrappers, appended notes and blank lines, alone and
 * combined. An empty result stands for an answer from which no translation could be taken, while
 * text that merely looks unusual is kept.
 */
#include "features/translation/utils/sanitize_translation_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// The text as one JSON text value, quotes included.
QString asJsonText(const QString& text)
{
    // The text goes in as the only element of an array and the two brackets are cut off again:
    // ["Hi"] has 6 bytes, and the middle 4 are "Hi" with its quotes. Compact form matters, as line
    // breaks or indentation would shift the cut.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Each pass quotes the result of the last and escapes its quotes, so the reader must undo one
// layer at a time; 0 layers give the text back unchanged.
QString wrapped(const QString& text, int layers)
{
    QString result = text;
    for (int i = 0; i < layers; ++i) {
        result = asJsonText(result);
    }
    return result;
}

} // namespace

class SanitizeTranslationTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleans_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain text") << "  Привет, мир  "
                                    << "Привет, мир";
        QTest::newRow("json code fence") << "```json\n{\"translation\": \"Hi\"}\n```"
                                         << "Hi";
        QTest::newRow("bare code fence") << "```\nHi\n```"
                                         << "Hi";
        QTest::newRow("only a fence") << "```"
                                      << "";
        QTest::newRow("result object holding text") << R"({"result": {"text": "Hi"}})"
                                                    << "Hi";
        // The order is fixed by the function: "translation" wins although "content" is written
        // first.
        QTest::newRow("key order decides") << R"({"content": "B", "translation": "A"})"
                                           << "A";
        // A key whose value is a number or null does not end the search; the next key with text is
        // used.
        QTest::newRow("non-text values passed over")
            << R"({"translation": 5, "text": null, "translated_text": "Hi"})"
            << "Hi";
        QTest::newRow("only detected_lang") << R"({"detected_lang": "en"})"
                                            << "";
        // Broken JSON that names a known key gives nothing, so the user never sees half a wrapper.
        // Braces without such a key, as in the next row, count as ordinary text.
        QTest::newRow("cut before closing brace") << R"({"translation": "Hi")"
                                                  << "";
        QTest::newRow("brace text without keys stays") << "{not json}"
                                                       << "{not json}";
        QTest::newRow("json text value") << "\"Hello\""
                                         << "Hello";
        QTest::newRow("quoted digits") << "\"5\""
                                       << "5";
        QTest::newRow("list is not unwrapped") << R"(["Hi"])"
                                               << R"(["Hi"])";
        // Strict JSON forbids a raw line break inside quotes, yet the text is still recovered.
        // After a backslash, as in the next row, it is not.
        QTest::newRow("raw line break inside the quotes") << "{\"translation\": \"Hello\nworld\"}"
                                                          << "Hello\nworld";
        QTest::newRow("raw control after a backslash") << "{\"translation\": \"Hello\\\nworld\"}"
                                                       << "";
        QTest::newRow("escaped unicode") << R"({"text": "\u4f60\u597d"})"
                                         << "你好";
        QTest::newRow("trailing note") << "Hello (note: informal)"
                                       << "Hello";
        QTest::newRow("trailing note any case") << "Hello (NOTE: casual)  "
                                                << "Hello";
        QTest::newRow("note lines") << "Hello\nNote: literal\n注：直译\n(note: x)\n注:y\n(注 意译)"
                                    << "Hello";
        QTest::newRow("empty lines dropped") << "\n\n Line one \n\n\n Line two \n"
                                             << "Line one\nLine two";
        // The \n is still a JSON escape here and becomes a line break only by unwrapping, so notes
        // have to be removed from the unwrapped text as well.
        QTest::newRow("note inside a json wrapper") << R"({"translation": "Hi\nNote: greeting"})"
                                                    << "Hi";
        // Three text layers around one object make four, the most that is unwrapped. A fifth
        // layer, two rows down, gives an empty text instead of a partly unwrapped one.
        QTest::newRow("four layers") << wrapped(R"({"translation": "Hi"})", 3) << "Hi";
        QTest::newRow("four text layers") << wrapped("Hi", 4) << "Hi";
        QTest::newRow("five text layers") << wrapped("Hi", 5) << "";
    }
    void cleans()
    {
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        QCOMPARE(sanitizeTranslationText(raw), expected);
    }
};

QTEST_GUILESS_MAIN(SanitizeTranslationTextTest)
#include "tst_sanitize_translation_text.moc"
