/*
 * Keeps mention ranges aligned with a text while it is edited and writes them into a message's
 * cloud data. The stored text changes only in update, and add checks its range against that text,
 * so update must run with the new text before a mention in it is added. Each update reduces the
 * edit to one changed stretch and adjusts the ranges by it; encode and userIds only read the
 * result.
 */
#include "features/chat/models/chat_mention_draft.h"

#include "core/network/json_decode_error.h"
#include "core/network/json_member_order.h"
#include "features/chat/utils/ordered_json_object.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

const QString kMentionsKey = QStringLiteral("tolvane_mentions");

// Offsets into the old text, end exclusive; start equals end when text was only inserted.
struct ChangedRange {
    qsizetype start = 0;
    qsizetype end = 0;
};

// The members of `object` in the order `json` lists them; nested objects keep their order too.
QList<QString> orderedKeys(QStringView json, const QStringList& path, const QJsonObject& object)
{
    QList<QString> keys;
    // The text may still list a member that encode has removed from the object, hence the check.
    for (const QString& key : json_member_order::keysAt(json, path)) {
        if (object.contains(key)) {
            keys.append(key);
        }
    }
    // Members the scan of the text did not give are added at the end, so none is lost.
    for (const QString& key : object.keys()) {
        if (!keys.contains(key)) {
            keys.append(key);
        }
    }
    return keys;
}

OrderedJsonObject reorder(QStringView json, const QStringList& path, const QJsonObject& object)
{
    OrderedJsonObject ordered;
    for (const QString& key : orderedKeys(json, path, object)) {
        const QJsonValue value = object.value(key);
        // One level of nesting is all a reply has; deeper members keep Qt's order.
        if (value.isObject() && path.isEmpty()) {
            ordered.append(key, reorder(json, {key}, value.toObject()));
        } else {
            ordered.append(key, value);
        }
    }
    return ordered;
}

} // namespace

void ChatMentionDraft::add(qsizetype start, qsizetype end, const QString& userId)
{
    if (start < 0 || start >= end || end > m_text.size()) {
        return;
    }
    m_mentions.append({start, end, userId});
}

void ChatMentionDraft::update(const QString& newText, qsizetype selectionStart,
                              qsizetype selectionEnd)
{
    // A reference to m_text, which must therefore keep its old value until the comparisons are
    // done.
    const QString& old = m_text;
    if (newText == old) {
        return;
    }
    const qsizetype g = old.size();
    const qsizetype c = newText.size();

    // Common prefix first, then a common suffix that may not run into it. For "ab" becoming "aab"
    // this gives an insertion at 1, though the user may have typed at 0; the selection settles
    // that below.
    qsizetype prefix = 0;
    while (prefix < g && prefix < c && old.at(prefix) == newText.at(prefix)) {
        ++prefix;
    }
    qsizetype oldEnd = g;
    qsizetype newEnd = c;
    while (oldEnd > prefix && newEnd > prefix && old.at(oldEnd - 1) == newText.at(newEnd - 1)) {
        --oldEnd;
        --newEnd;
    }
    ChangedRange changed{prefix, oldEnd};

    const qsizetype s = selectionStart;
    const qsizetype e = selectionEnd;
    if (s >= 0 && s <= e && e <= g) {
        // A shorter text with a bare caret is first taken as a backspace: "abc" with the caret at
        // 3 becoming "ab" gives caretStart 2 and the range 2 to 3.
        const qsizetype caretStart = (s == e && c < g) ? s - (g - c) : s;
        const qsizetype inserted = c - g + e - caretStart;
        // The selection counts only if the text on both sides of it is unchanged. Deleting
        // forwards from "abc" at caret 1 to "ac" fails this test and keeps the prefix and suffix
        // range. For "ab" to "aab" with the caret at 0 it holds, so a mention at 0 to 2 moves to 1
        // to 3 instead of being dropped.
        if (caretStart >= 0 && inserted >= 0 &&
            QStringView(newText).left(caretStart) == QStringView(old).left(caretStart) &&
            QStringView(newText).mid(e + c - g) == QStringView(old).mid(e)) {
            changed = {caretStart, e};
        }
    }

    QList<MentionRange> kept;
    for (MentionRange mention : std::as_const(m_mentions)) {
        // A pure insertion (start == end) drops only a mention that strictly contains it.
        if (changed.start < mention.end && mention.start < changed.end) {
            continue;
        }
        if (mention.start >= changed.end) {
            mention.start += c - g;
            mention.end += c - g;
        }
        kept.append(mention);
    }
    m_mentions = kept;
    m_text = newText;
}

std::optional<QString> ChatMentionDraft::encode(const std::optional<QString>& cloudCustomData) const
{
    OrderedJsonObject result;
    if (cloudCustomData) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(cloudCustomData->toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) {
            throw JsonDecodeError(error.errorString().toStdString());
        }
        if (!document.isObject()) {
            throw JsonDecodeError("cloud data is not a JSON object");
        }
        QJsonObject given = document.object();
        if (!m_mentions.isEmpty()) {
            // Removed so that the new list goes in last and only once; without mentions, a list
            // already in the given data passes through.
            given.remove(kMentionsKey);
        }
        result = reorder(*cloudCustomData, {}, given);
    }
    if (!m_mentions.isEmpty()) {
        // The message goes out trimmed, so offsets count from its first non-blank character.
        qsizetype leadingBlanks = 0;
        while (leadingBlanks < m_text.size() && m_text.at(leadingBlanks).isSpace()) {
            ++leadingBlanks;
        }
        QList<OrderedJsonObject> mentions;
        // In "  @Ann hi" a mention at 2 to 6 goes out with start 0 and the text "@Ann".
        for (const MentionRange& mention : m_mentions) {
            mentions.append(OrderedJsonObject()
                                .append(QStringLiteral("user_id"), mention.userId)
                                .append(QStringLiteral("start"), mention.start - leadingBlanks)
                                .append(QStringLiteral("text"),
                                        m_text.mid(mention.start, mention.end - mention.start)));
        }
        result.append(kMentionsKey, mentions);
    }
    if (result.isEmpty()) {
        return std::nullopt;
    }
    return result.toJsonString();
}

// The order is that in which the mentions were added, which need not be their order in the text.
QStringList ChatMentionDraft::userIds() const
{
    QStringList ids;
    for (const MentionRange& mention : m_mentions) {
        if (!ids.contains(mention.userId)) {
            ids.append(mention.userId);
        }
    }
    return ids;
}
