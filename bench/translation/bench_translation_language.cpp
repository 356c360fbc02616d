// The language rules and the text cleaning on a 5,000-character text, the longest text the
// backend translates.
#include "features/translation/utils/sanitize_translation_text.h"
#include "features/translation/utils/translation_language.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

// Counted as QString counts, in UTF-16 units: an emoji in the samples takes two.
constexpr qsizetype kTextLength = 5000;

// Appends whole copies of `unit` until `length` is reached, then cuts the excess, so the last copy
// may be partial. The 22-unit Chinese sample is repeated 228 times to 5016 units and cut to 5000.
// `unit` must not be empty, or the loop would never end.
QString repeatedTo(const QString& unit, qsizetype length)
{
    QString text;
    while (text.size() < length) {
        text += unit;
    }
    return text.left(length);
}

const QString& chineseText()
{
    // Built on the first call and returned by reference afterwards, so a timed loop does not
    // rebuild the text on each pass.
    static const QString text =
        repeatedTo(QStringLiteral("今天我们在公司门口见面，@小明 好的！👍 "), kTextLength);
    return text;
}

const QString& russianText()
{
    static const QString text = repeatedTo(
        QStringLiteral("Давайте встретимся завтра у входа, @ivan хорошо! 😀 "), kTextLength);
    return text;
}

const QString& mixedText()
{
    static const QString text = repeatedTo(
        QStringLiteral("Hello 你好 Привет, see you at 10:30 (note: informal) "), kTextLength);
    return text;
}

// The mixed text as the value of a one-key JSON object inside a fenced code block. The object adds
// 18 characters and the fence 12, so the input is 5030 units long.
const QString& wrappedTranslation()
{
    static const QString text = []() -> QString {
        const QString inner = QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("translation"), mixedText()}})
                .toJson(QJsonDocument::Compact));
        // The lambda's declared QString return type makes this a finished string before `inner`
        // goes out of scope, even where + builds a lazy expression.
        return u"```json\n" + inner + u"\n```";
    }();
    return text;
}

void detectSourceLanguage(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(TranslationLanguage::detectSourceLanguage(chineseText()));
        benchmark::DoNotOptimize(TranslationLanguage::detectSourceLanguage(russianText()));
        benchmark::DoNotOptimize(TranslationLanguage::detectSourceLanguage(mixedText()));
    }
    // Each pass handles three texts, so the reported rate is texts per second, while the reported
    // time covers all three.
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(detectSourceLanguage)->Unit(benchmark::kMicrosecond);

// The code passed in, "en", disagrees with the Cyrillic text.
void resolveSourceLanguage(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            TranslationLanguage::resolveSourceLanguage(russianText(), QStringLiteral("en")));
    }
}
BENCHMARK(resolveSourceLanguage)->Unit(benchmark::kMicrosecond);

void shouldSkipTranslation(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(TranslationLanguage::shouldSkipTranslation(u"en", mixedText()));
    }
}
BENCHMARK(shouldSkipTranslation)->Unit(benchmark::kMicrosecond);

void matchesLanguageScript(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(TranslationLanguage::matchesLanguageScript(u"zh", chineseText()));
    }
}
BENCHMARK(matchesLanguageScript)->Unit(benchmark::kMicrosecond);

void filterOutgoingTranslationTexts(benchmark::State& state)
{
    // Filled before the loop, so building the map is not timed. The "en" entry equals the source
    // text passed below.
    const QMap<QString, QString> translations{{QStringLiteral("zh"), chineseText()},
                                              {QStringLiteral("ru"), russianText()},
                                              {QStringLiteral("en"), mixedText()}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(TranslationLanguage::filterOutgoingTranslationTexts(
            mixedText(), std::nullopt, translations));
    }
}
BENCHMARK(filterOutgoingTranslationTexts)->Unit(benchmark::kMicrosecond);

void sanitizeWrappedTranslation(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(sanitizeTranslationText(wrappedTranslation()));
    }
}
BENCHMARK(sanitizeWrappedTranslation)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
