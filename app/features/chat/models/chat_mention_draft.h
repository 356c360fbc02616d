#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The composer's mentions: which stretches of the text being typed mention whom, kept in step
// with every edit of the text. Offsets are UTF-16 code units, ends exclusive.
class ChatMentionDraft {
public:
    struct MentionRange {
        qsizetype start = 0;
        qsizetype end = 0;
        QString userId;

        friend bool operator==(const MentionRange&, const MentionRange&) = default;
    };

    const QString& text() const { return m_text; }
    const QList<MentionRange>& mentions() const { return m_mentions; }

    // Records a mention when 0 <= start < end <= the text's length; otherwise nothing.
    void add(qsizetype start, qsizetype end, const QString& userId);

    // Brings the mentions in step with the composer's new text. The previous selection
    // (-1, -1 when there was none) places the change where the user made it even when the
    // same characters repeat around it. Mentions the change touches are dropped, later ones
    // move with it.
    void update(const QString& newText, qsizetype selectionStart, qsizetype selectionEnd);

    // The cloud data to send: the given cloud data (a JSON object, or none) with
    // "tolvane_mentions" added after its members when there are mentions, offsets counted from
    // the first non-blank character. None when the result is an empty object. Throws
    // JsonDecodeError when the given cloud data is not a JSON object.
    std::optional<QString> encode(const std::optional<QString>& cloudCustomData) const;

    // The mentioned users, each once, in order of first appearance.
    QStringList userIds() const;

private:
    QString m_text;
    QList<MentionRange> m_mentions;
};
