/*
 * Orders conversation rows and turns a place in that order into text and back. One key, built by
 * keyOf, serves both sorting and paging, so the two cannot disagree. The text is a compact JSON
 * array in URL-safe Base64, and reading it back checks its shape before a cursor is returned.
 */
#include "im/conversation_cursor.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <tuple>

namespace im {

namespace {

constexpr auto kEncoding = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
// A conversation id is a prefix and a user or group id of a few hundred characters at most.
constexpr qsizetype kMaxTextLength = 2048;

// Ascending keys of the list's order: pinned first, newest first, then by id.
auto keyOf(bool pinned, qint64 activeTime, const QString& conversationID)
{
    // Tuples compare from left to right and false sorts before true. A pinned row active at 100
    // gives (false, -100, id) and precedes an unpinned one active at 900, which gives (true, -900,
    // id).
    return std::make_tuple(!pinned, -activeTime, conversationID);
}

} // namespace

ConversationCursor ConversationCursor::at(const ConversationRecord& record)
{
    return {record.isPinned, record.activeTime, record.conversationID};
}

bool ConversationCursor::precedes(const ConversationRecord& record) const
{
    // The comparison is strict, so the row the cursor was taken from does not count as following
    // it.
    return keyOf(pinned, activeTime, conversationID) <
           keyOf(record.isPinned, record.activeTime, record.conversationID);
}

bool ConversationCursor::inOrder(const ConversationRecord& a, const ConversationRecord& b)
{
    return at(a).precedes(b);
}

QString ConversationCursor::toText() const
{
    const QJsonArray fields{pinned ? 1 : 0, activeTime, conversationID};
    return QString::fromLatin1(
        QJsonDocument(fields).toJson(QJsonDocument::Compact).toBase64(kEncoding));
}

std::optional<ConversationCursor> ConversationCursor::fromText(const QString& text)
{
    if (text.size() > kMaxTextLength) {
        return std::nullopt;
    }
    // Without the abort flag, characters outside the alphabet would be skipped instead of
    // rejected.
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), kEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(*decoded);
    const QJsonArray fields = document.array();
    if (!document.isArray() || fields.size() != 3 || !fields.at(0).isDouble() ||
        !fields.at(1).isDouble() || !fields.at(2).isString()) {
        return std::nullopt;
    }
    // A fraction such as 0.5 yields the fallback -1 and is refused below.
    const int pinned = fields.at(0).toInt(-1);
    if (pinned != 0 && pinned != 1) {
        return std::nullopt;
    }
    return ConversationCursor{pinned == 1, fields.at(1).toInteger(), fields.at(2).toString()};
}

} // namespace im
