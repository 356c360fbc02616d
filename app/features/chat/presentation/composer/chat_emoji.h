#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The emojis of the composer's panel, in the grid's order: 216 texts of one or two code points.
const QStringList& chatEmojiList();

// The composer's text and caret after an edit (UTF-16 offsets).
struct ComposerEdit {
    QString text;
    qsizetype cursor = 0;

    friend bool operator==(const ComposerEdit&, const ComposerEdit&) = default;
};

// The emoji in place of the selection (a caret inserts at the caret), the caret after it; with
// no selection (an offset below 0) it is appended and the caret goes to the end.
ComposerEdit insertChatEmoji(const QString& text, qsizetype selectionStart, qsizetype selectionEnd,
                             const QString& emoji);

// Deletes backwards by whole user-perceived characters: a selected range goes; a caret removes
// the character before it (nothing at 0); no selection removes the last character. None when
// nothing changes.
std::optional<ComposerEdit> deleteChatEmojiBackward(const QString& text, qsizetype selectionStart,
                                                    qsizetype selectionEnd);
