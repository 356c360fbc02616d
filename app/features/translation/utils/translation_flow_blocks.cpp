/*
 * Formats the steps of a translation as framed, multi-line text blocks. The block-building methods
 * start a Block with a header, add labelled rows and close it with text(); message texts are
 * shortened by preview, and scriptTag marks whether a text fits the script of its language.
 * doneDiagnosis compares an answer with its request and supplies the last row of streamDone. No
 * state is kept between calls, so a result depends on the arguments alone.
 */
#include "features/translation/utils/translation_flow_blocks.h"

#include "features/translation/utils/translation_language.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

// Labels are padded to this width so that the colons line up. A longer label is not cut; its colon
// moves to the right.
constexpr qsizetype labelWidth = 20;
// Counted in UTF-16 units after whitespace is collapsed. The dots come on top, so a preview has at
// most 123.
constexpr qsizetype previewLimit = 120;

// Gathers the rows of one block, the header first. line and raw return the block itself for
// chaining, also on a temporary: that lives until the end of the full expression, and text()
// returns a string of its own. The closing rule is added in text() and not stored, so calling it
// twice does not double the rule.
class Block {
public:
    explicit Block(const QString& header) { m_lines.append(header); }

    Block& line(const QString& label, const QString& value)
    {
        m_lines.append(u"┃ " + label.leftJustified(labelWidth) + u": " + value);
        return *this;
    }

    // For rows without the label column; the caller supplies the frame character.
    Block& raw(const QString& line)
    {
        m_lines.append(line);
        return *this;
    }

    QString text() const { return m_lines.join(u'\n') + u'\n' + u"┗" + QString(40, u'─'); }

private:
    QStringList m_lines;
};

QString preview(const QString& text)
{
    // Line breaks and tabs collapse into one space, which keeps a text of several lines on its own
    // row. The Unicode option makes \s match wide spaces too, such as the ideographic space.
    static const QRegularExpression whitespace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    QString collapsed = QString(text).replace(whitespace, QStringLiteral(" ")).trimmed();
    // A collapsed text of 120 units stays whole; one of 121 is cut to 120 and gets the dots.
    if (collapsed.size() > previewLimit) {
        return collapsed.left(previewLimit) + u"...";
    }
    return collapsed;
}

QString previewOrNull(const std::optional<QString>& text)
{
    // Keeps a missing text, printed as null, apart from an empty one, printed as nothing.
    return text ? preview(*text) : QStringLiteral("null");
}

QString scriptTag(const QString& language, const QString& text)
{
    // An empty text has no script to judge, so it gets neither tag.
    if (text.trimmed().isEmpty()) {
        return {};
    }
    // The code is normalised for the check, so callers can pass the language as the backend sent
    // it.
    return TranslationLanguage::matchesLanguageScript(TranslationLanguage::normalize(language),
                                                      text)
               ? QStringLiteral("(script OK)")
               : QStringLiteral("(script MISMATCH!)");
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// Prints the target language as the session holds it and as normalised, so a difference between
// the two can be seen. The request body is printed whole, unlike the source text, which goes
// through preview.
QString TranslationFlowBlocks::request(const TranslationFlowRequest& request)
{
    return Block(u"┏━━ Translation · REQUEST [" + request.scope + u"] ━━")
        .line(QStringLiteral("messageKey"), request.messageKey)
        .line(QStringLiteral("direction"), request.direction)
        .line(QStringLiteral("sessionTargetLang"), request.targetLanguage)
        .line(QStringLiteral("requestTargetLang"), request.normalizedTargetLanguage)
        .line(QStringLiteral("translateAllSupported"), boolText(request.translateAllSupported))
        .line(QStringLiteral("sourceText"), preview(request.sourceText))
        .line(QStringLiteral("apiBody"),
              QString::fromUtf8(QJsonDocument(request.requestBody).toJson(QJsonDocument::Compact)))
        .text();
}

QString TranslationFlowBlocks::streamDone(const TranslationFlowDone& done)
{
    // The request's language is printed normalised and the response's as received. The two rows
    // can therefore differ while the diagnosis reports no mismatch, because doneDiagnosis
    // normalises both.
    const QString requestLanguage = TranslationLanguage::normalize(done.requestTargetLanguage);
    // A named block instead of one chain, because the number of rows depends on the translations.
    Block block(u"┏━━ Translation · API DONE [" + done.scope + u"] ━━━");
    block.line(QStringLiteral("messageKey"), done.messageKey)
        .line(QStringLiteral("status"), done.status)
        .line(QStringLiteral("requestTargetLang"), requestLanguage)
        .line(QStringLiteral("responseTargetLang"),
              done.responseTargetLanguage.value_or(QStringLiteral("null")))
        .line(QStringLiteral("detectedLang"),
              done.detectedLanguage.value_or(QStringLiteral("null")))
        .line(QStringLiteral("primaryTranslation"),
              preview(done.primaryTranslation) + u' ' +
                  scriptTag(requestLanguage, done.primaryTranslation));
    // The loop below adds nothing for an empty list, so this row makes that case visible.
    if (done.translations.isEmpty()) {
        block.line(QStringLiteral("translations"), QStringLiteral("(empty)"));
    }
    for (const auto& [language, text] : done.translations) {
        // Each entry is checked against its own language, not the requested one: a text under "en"
        // is checked as English even when "zh" was asked for.
        block.raw(u"┃   [" + language + u"] " + preview(text) + u' ' + scriptTag(language, text));
    }
    return block.line(QStringLiteral("streamDeltas"), QString::number(done.deltaCount))
        .line(QStringLiteral("streamBufferLength"), QString::number(done.bufferLength))
        .line(QStringLiteral("diagnosis"), doneDiagnosis(done))
        .text();
}

// Runs three independent checks and joins what they find with " | ", or gives "none". With request
// "zh", response "en" and translations that hold just "en", the first and the third check both
// report.
QString TranslationFlowBlocks::doneDiagnosis(const TranslationFlowDone& done)
{
    const QString requestLanguage = TranslationLanguage::normalize(done.requestTargetLanguage);
    QStringList findings;
    // An answer that names no target language is not counted as a mismatch.
    if (done.responseTargetLanguage) {
        const QString response = TranslationLanguage::normalize(*done.responseTargetLanguage);
        if (response != requestLanguage) {
            findings.append(u"responseTargetLang(" + response + u")≠request(" + requestLanguage +
                            u") → 服务端目标语言不一致");
        }
    }
    // A blank primary text is left out, as there is no script to compare.
    if (!done.primaryTranslation.trimmed().isEmpty() &&
        !TranslationLanguage::matchesLanguageScript(requestLanguage, done.primaryTranslation)) {
        findings.append(u"primary 文本不符合 requestTargetLang(" + requestLanguage +
                        u") → 多半是 API 返回了错误语种");
    }
    // The keys are compared as received with the normalised request language, so an entry under
    // another spelling of the code counts as missing.
    const bool hasRequestLanguage =
        std::any_of(done.translations.cbegin(), done.translations.cend(),
                    [&](const auto& entry) { return entry.first == requestLanguage; });
    // An empty list is not a finding; streamDone already shows it as "(empty)".
    if (!done.translations.isEmpty() && !hasRequestLanguage) {
        findings.append(u"translations 缺少 [" + requestLanguage +
                        u"] → 客户端无法从 map 取目标语种");
    }
    return findings.isEmpty() ? QStringLiteral("none") : findings.join(u" | ");
}

// The detail is printed whole and not through preview, so an error text keeps its full length and
// its line breaks.
QString TranslationFlowBlocks::streamError(const QString& detail, const QString& errorKey,
                                           const QString& messageKey, const QString& scope)
{
    return Block(u"┏━━ Translation · API ERROR [" + scope + u"] ━━━")
        .line(QStringLiteral("messageKey"), messageKey)
        .line(QStringLiteral("errorKey"), errorKey)
        .line(QStringLiteral("detail"), detail)
        .text();
}

QString TranslationFlowBlocks::streamClosedEarly(const QString& collectedText, int deltaCount,
                                                 const QString& messageKey, const QString& scope)
{
    // The preview is cut at previewLimit, so the delta count beside it still gives an idea of how
    // much arrived.
    return Block(u"┏━━ Translation · API INCOMPLETE [" + scope + u"] ━━")
        .line(QStringLiteral("messageKey"), messageKey)
        .line(QStringLiteral("reason"), QStringLiteral("stream closed without done event"))
        .line(QStringLiteral("streamDeltas"), QString::number(deltaCount))
        .line(QStringLiteral("bufferPreview"), preview(collectedText))
        .text();
}

QString TranslationFlowBlocks::clientResolve(const TranslationFlowClientResolve& resolve)
{
    // An outgoing message has no single expected language, so its text is not checked and this
    // word stands in place of a verdict. For an incoming one expectedLanguage goes to the check as
    // it is, without the normalising scriptTag does; a failure with "ru" expected reads "MISMATCH
    // expected=ru".
    QString scriptCheck = QStringLiteral("outgoing");
    if (!resolve.isOutgoing) {
        scriptCheck = TranslationLanguage::matchesLanguageScript(resolve.expectedLanguage,
                                                                 resolve.displayText)
                          ? QStringLiteral("OK")
                          : u"MISMATCH expected=" + resolve.expectedLanguage;
    }
    Block block(u"┏━━ Translation · CLIENT [" + resolve.scope + u"] ━━━");
    block.line(QStringLiteral("messageKey"), resolve.messageKey)
        .line(QStringLiteral("direction"), resolve.direction)
        .line(QStringLiteral("expectedForUI"), resolve.isOutgoing
                                                   ? QStringLiteral("multi (exclude source)")
                                                   : resolve.expectedLanguage)
        .line(QStringLiteral("selectedFrom"), resolve.selectedFrom)
        .line(QStringLiteral("displayText"), preview(resolve.displayText))
        .line(QStringLiteral("scriptCheck"), scriptCheck);
    if (resolve.storedTranslations.isEmpty()) {
        block.line(QStringLiteral("storedTranslations"), QStringLiteral("(empty)"));
    }
    // Uses iterators because a range loop over a Qt map yields the values without their keys.
    // These rows carry no script tag; just displayText is checked.
    for (auto it = resolve.storedTranslations.begin(); it != resolve.storedTranslations.end();
         ++it) {
        block.raw(u"┃   [" + it.key() + u"] " + preview(it.value()));
    }
    return block.text();
}

QString TranslationFlowBlocks::clientRejectedFallback(
    const std::optional<QString>& streamBuffer, const QString& messageKey,
    const std::optional<QString>& primaryTranslation, const QString& targetLanguage)
{
    // Either text may be absent and then shows as null, so a fallback that did not exist can be
    // told from one that was empty.
    return Block(QStringLiteral("┏━━ Translation · CLIENT REJECT ━━━━━"))
        .line(QStringLiteral("messageKey"), messageKey)
        .line(QStringLiteral("targetLang"), targetLanguage)
        .line(QStringLiteral("primary (rejected)"), previewOrNull(primaryTranslation))
        .line(QStringLiteral("buffer (rejected)"), previewOrNull(streamBuffer))
        .line(QStringLiteral("reason"), QStringLiteral("fallback 文本不符合目标语种脚本"))
        .text();
}

QString TranslationFlowBlocks::cacheHit(const QString& cachedText, const QString& messageKey,
                                        const QString& cacheLanguage)
{
    // The tag is worked out afresh from the cached text, so a hit in the wrong script shows up as
    // a mismatch.
    return Block(QStringLiteral("┏━━ Translation · CACHE HIT ━━━━━━━━━"))
        .line(QStringLiteral("messageKey"), messageKey)
        .line(QStringLiteral("cacheLang"), cacheLanguage)
        .line(QStringLiteral("cachedText"),
              preview(cachedText) + u' ' + scriptTag(cacheLanguage, cachedText))
        .text();
}

QString TranslationFlowBlocks::cacheRejected(const QString& cachedText, const QString& messageKey,
                                             const QString& cacheLanguage)
{
    // The rejection is the caller's decision: this method does not test the text, and the header
    // and action are fixed. The tag shows whether the script check agrees.
    return Block(QStringLiteral("┏━━ Translation · CACHE REJECTED ━━━━"))
        .line(QStringLiteral("messageKey"), messageKey)
        .line(QStringLiteral("cacheLang"), cacheLanguage)
        .line(QStringLiteral("cachedText"),
              preview(cachedText) + u' ' + scriptTag(cacheLanguage, cachedText))
        .line(QStringLiteral("action"), QStringLiteral("忽略错误缓存，重新请求 API"))
        .text();
}
