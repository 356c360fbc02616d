/*
 * Turns a language model's raw answer into plain text in two passes. unwrapTranslation peels code
 * fences and JSON wrappers by calling itself on each inner value, and has the JSON repaired and
 * strictly checked before Qt decodes it. sanitizeTranslationText then filters the result line by
 * line. Text that carries a known wrapper key but cannot be decoded gives an empty string, so
 * broken JSON is not taken for a translation.
 */
#include "features/translation/utils/sanitize_translation_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QStringList>

namespace {

constexpr int maxWrapperDepth = 5;

const QRegularExpression& leadingFence()
{
    static const QRegularExpression pattern(QStringLiteral("^```(?:json)?\\s*"));
    return pattern;
}

const QRegularExpression& translationKey()
{
    // A quoted key followed by a colon marks the text as a wrapper. detected_lang counts as a sign
    // but is not unwrapped, so an object with that key alone gives an empty text.
    static const QRegularExpression pattern(QStringLiteral(
        R"re("(?:detected_lang|translation|translated_text|text|result|content)"\s*:)re"));
    return pattern;
}

const QRegularExpression& noteLine()
{
    static const QRegularExpression pattern(QStringLiteral("^\\(?note:"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& trailingNote()
{
    // Matches a bracketed note at the end of a line: "Hello (Note: informal)" becomes "Hello".
    static const QRegularExpression pattern(QStringLiteral("\\s*\\(note:[^)]*\\)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Models put raw line breaks and tabs inside JSON strings; escape them so the JSON decodes.
// A control character right after a backslash cannot be repaired safely: the text is kept.
QString repairJsonControls(const QString& text)
{
    QString out;
    out.reserve(text.size() + 16);
    bool inString = false;
    bool escaped = false;
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        if (inString && unit < 0x20) {
            if (escaped) {
                return text;
            }
            out += QStringLiteral("\\u%1").arg(int(unit), 4, 16, QLatin1Char('0'));
            continue;
        }
        out += ch;
        // The character after a backslash is consumed here, so an escaped quote does not flip
        // inString.
        if (escaped) {
            escaped = false;
        } else if (inString && unit == u'\\') {
            escaped = true;
        } else if (unit == u'"') {
            inString = !inString;
        }
    }
    return out;
}

bool isHexDigit(char16_t unit)
{
    return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f') ||
           (unit >= u'A' && unit <= u'F');
}

// Qt's JSON reader lets raw control characters and unknown escapes through inside strings;
// JSON does not, and a model's half-broken answer must not be read as a translation.
bool hasStrictJsonStrings(QStringView text)
{
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (!inString) {
            inString = unit == u'"';
            continue;
        }
        if (unit < 0x20) {
            return false;
        }
        if (unit == u'"') {
            inString = false;
        } else if (unit == u'\\') {
            // The backslash takes the next character with it, so an escaped quote does not close
            // the string; a backslash at the very end fails.
            if (++i >= text.size()) {
                return false;
            }
            const char16_t escape = text[i].unicode();
            if (escape == u'u') {
                // The digits sit at i + 1 to i + 4, so i + 4 must lie inside the text. Afterwards
                // i rests on the last digit and the loop steps past it.
                if (i + 4 >= text.size()) {
                    return false;
                }
                for (qsizetype k = 1; k <= 4; ++k) {
                    if (!isHexDigit(text[i + k].unicode())) {
                        return false;
                    }
                }
                i += 4;
            } else if (!QStringView(u"\"\\/bfnrt").contains(QChar(escape))) {
                return false;
            }
        }
    }
    // A string left open passes here; the parser in decodeJsonValue rejects it.
    return true;
}

// Decodes any JSON value, a bare string or number included; nullopt when it is not JSON.
std::optional<QJsonValue> decodeJsonValue(const QString& text)
{
    if (!hasStrictJsonStrings(text)) {
        return std::nullopt;
    }
    QJsonParseError error{};
    // The brackets make a bare string or number parse as the one element of an array. Input such
    // as "a","b" would give two elements and is refused.
    const QJsonDocument document =
        QJsonDocument::fromJson(QString(u'[' + text + u']').toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() ||
        document.array().size() != 1) {
        return std::nullopt;
    }
    return document.array().first();
}

QString unwrapTranslation(const QString& input, int depth)
{
    // Bounds the recursion. Four wrappers reach the plain text at depth 4; a fifth ends here with
    // an empty string.
    if (depth >= maxWrapperDepth) {
        return {};
    }
    QString text = input.trimmed();
    if (text.startsWith(u"```") && text.endsWith(u"```")) {
        text.remove(leadingFence());
        // A lone ``` matches both the start and the end test. Nothing is left of it once the
        // opening fence is removed, and chopped(3) must not be called on fewer than three
        // characters.
        text = text.size() < 3 ? QString() : text.chopped(3);
        text = text.trimmed();
    }

    const bool hasKey = text.contains(translationKey());
    if (!text.startsWith(u'"') && !text.startsWith(u'{')) {
        return text;
    }
    // Braces without a known key belong to the translation itself, as in "{name}".
    if (text.startsWith(u'{') && !hasKey) {
        return text;
    }

    const std::optional<QJsonValue> decoded = decodeJsonValue(repairJsonControls(text));
    if (!decoded) {
        // With a known key this is a broken wrapper and yields nothing. Without one the text
        // merely starts with a quotation mark, as in "Hi" she said, and is kept.
        return hasKey ? QString() : text;
    }
    if (decoded->isString()) {
        return unwrapTranslation(decoded->toString(), depth + 1);
    }
    if (!decoded->isObject()) {
        return text;
    }
    const QJsonObject object = decoded->toObject();
    // The first key in this order that holds a string or an object wins, so translation beats
    // text; a null, number or list is passed over.
    for (const QLatin1StringView key :
         {QLatin1StringView("translation"), QLatin1StringView("text"),
          QLatin1StringView("translated_text"), QLatin1StringView("result"),
          QLatin1StringView("content")}) {
        const QJsonValue value = object.value(key);
        if (value.isString()) {
            return unwrapTranslation(value.toString(), depth + 1);
        }
        if (value.isObject()) {
            // Serialised again so that the inner object goes through the same steps. One without a
            // known key comes back as its compact JSON.
            return unwrapTranslation(
                QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)),
                depth + 1);
        }
    }
    return {};
}

bool isNoteLine(const QString& line)
{
    // noteLine is anchored, so contains tests just the start of the line; a sentence with "note:"
    // in the middle stays.
    return line.contains(noteLine()) || line.startsWith(u"注：") || line.startsWith(u"注:") ||
           line.startsWith(u"(注");
}

} // namespace

QString sanitizeTranslationText(const QString& raw)
{
    const QString unwrapped = unwrapTranslation(raw, 0);
    QStringList kept;
    for (const QString& rawLine : unwrapped.split(u'\n')) {
        QString line = rawLine.trimmed();
        if (line.isEmpty() || isNoteLine(line)) {
            continue;
        }
        line.remove(trailingNote());
        line = line.trimmed();
        if (!line.isEmpty()) {
            kept.append(line);
        }
    }
    return kept.join(u'\n').trimmed();
}
