#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The mentions of a received or sent text that are shown highlighted and tappable, read from
// the message's cloud data ("tolvane_mentions"). Malformed data is never an error: what cannot
// be trusted stays plain text.
namespace chat_mention_text {

struct Span {
    qsizetype start = 0; // UTF-16 offset into the message text
    qsizetype length = 0;
    QString userId;

    friend bool operator==(const Span&, const Span&) = default;
};

// The mentions to highlight, in text order: each must name a mentionable user, begin with "@",
// match the text at its offset and begin at or after the end of the previous one.
QList<Span> spans(const QString& text, const std::optional<QString>& cloudCustomData,
                  const QStringList& mentionableUserIds);

// The text as rich text with each span a link ("mention:<user id>") in `color`; empty when
// there are no spans, so a view shows the plain text.
QString richText(const QString& text, const QList<Span>& spans, const QColor& color);

// The user id of a link of richText, or none for any other link.
std::optional<QString> userIdOfLink(const QString& link);

} // namespace chat_mention_text
