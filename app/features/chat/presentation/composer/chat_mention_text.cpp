/*
 * Turns the mention data stored beside a message text into rich text with links, and reads such a
 * link back into a user id. spans() checks the JSON entries against the text and the mentionable
 * users and returns ranges in text order without overlap. richText() relies on that order and on
 * getting the same text, since it copies the gaps between ranges with a single forward cursor.
 * userIdOfLink() undoes the prefix and percent-encoding that richText() puts around the id.
 */
#include "chat_mention_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace chat_mention_text {

namespace {

const QString kMentionsKey = QStringLiteral("tolvane_mentions");
const QString kLinkPrefix = QStringLiteral("mention:");

// The member's "start" when it is an integer (JSON numbers without a fraction), else none.
std::optional<qint64> integerStart(const QJsonValue& value)
{
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    // The bound stays below 2^53 (about 9.007e15), up to which a double holds integers exactly, so
    // the cast loses nothing: 5.0 gives 5, 5.5 gives none.
    if (!std::isfinite(number) || std::floor(number) != number || std::abs(number) > 9e15) {
        return std::nullopt;
    }
    return static_cast<qint64>(number);
}

QString escaped(QStringView text)
{
    return text.toString().toHtmlEscaped();
}

} // namespace

QList<Span> spans(const QString& text, const std::optional<QString>& cloudCustomData,
                  const QStringList& mentionableUserIds)
{
    QList<Span> accepted;
    QJsonParseError error;
    // Missing cloud data is parsed as empty text, which is a parse error, so it ends in the same
    // empty result as malformed JSON.
    const QJsonDocument document =
        QJsonDocument::fromJson(cloudCustomData.value_or(QString()).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return accepted;
    }
    const QJsonValue mentions = document.object().value(kMentionsKey);
    if (!mentions.isArray()) {
        return accepted;
    }
    QList<QJsonObject> objects;
    for (const QJsonValue& element : mentions.toArray()) {
        if (element.isObject()) {
            objects.append(element.toObject());
        }
    }
    // Entries without an integer start sort first as -1 and are skipped in the loop. The sort is
    // stable, so of two valid entries with one start the earlier in the array wins.
    std::stable_sort(objects.begin(), objects.end(),
                     [](const QJsonObject& a, const QJsonObject& b) {
                         return integerStart(a.value(QStringLiteral("start"))).value_or(-1) <
                                integerStart(b.value(QStringLiteral("start"))).value_or(-1);
                     });
    qsizetype cursor = 0;
    for (const QJsonObject& mention : objects) {
        const std::optional<qint64> start = integerStart(mention.value(QStringLiteral("start")));
        const QJsonValue mentionText = mention.value(QStringLiteral("text"));
        const QJsonValue userId = mention.value(QStringLiteral("user_id"));
        if (!start || !mentionText.isString() || !userId.isString()) {
            continue;
        }
        const QString label = mentionText.toString();
        // In "hi @Ann" an entry with start 3 and text "@Ann" ends at 3 + 4 = 7, the text's size,
        // and is accepted; the cursor becomes 7. The cursor starts at 0, so negative offsets fail
        // here too.
        if (!label.startsWith(QLatin1Char('@')) || *start < cursor ||
            *start + label.size() > text.size() ||
            !mentionableUserIds.contains(userId.toString()) ||
            QStringView(text).mid(*start, label.size()) != label) {
            continue;
        }
        accepted.append({static_cast<qsizetype>(*start), label.size(), userId.toString()});
        cursor = *start + label.size();
    }
    return accepted;
}

QString richText(const QString& text, const QList<Span>& spans, const QColor& color)
{
    if (spans.isEmpty()) {
        return {};
    }
    // Spaces and line breaks stay as they were typed.
    QString html = QStringLiteral("<span style=\"white-space:pre-wrap\">");
    qsizetype cursor = 0;
    for (const Span& span : spans) {
        html += escaped(QStringView(text).mid(cursor, span.start - cursor));
        // All four values go into one arg() call, which replaces the places in a single pass.
        // Chained calls could take a "%2" inside an encoded id or a label for a placeholder.
        html += QStringLiteral("<a href=\"%1%2\" style=\"color:%3;text-decoration:none\">%4</a>")
                    .arg(kLinkPrefix,
                         QString::fromLatin1(QUrl::toPercentEncoding(span.userId)).toHtmlEscaped(),
                         color.name(), escaped(QStringView(text).mid(span.start, span.length)));
        cursor = span.start + span.length;
    }
    html += escaped(QStringView(text).mid(cursor));
    html += QStringLiteral("</span>");
    return html;
}

std::optional<QString> userIdOfLink(const QString& link)
{
    if (!link.startsWith(kLinkPrefix)) {
        return std::nullopt;
    }
    const QString id = QUrl::fromPercentEncoding(link.mid(kLinkPrefix.size()).toUtf8());
    // A bare prefix with no id behind it counts as no mention link.
    return id.isEmpty() ? std::nullopt : std::optional(id);
}

} // namespace chat_mention_text
