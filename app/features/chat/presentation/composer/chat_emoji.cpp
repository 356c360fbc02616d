/*
 * Supplies the emoji table and works out what the composer's text and caret become when an emoji
 * goes in or a character is deleted backwards. Both edits are pure functions: they take the text
 * and two selection offsets and return a new text with its caret, so the caller has to put the
 * result into the field. Each first handles a negative offset as "no selection", then orders and
 * clamps the offsets, and only then cuts the text. Offsets count UTF-16 units, as QString does,
 * while deletion at a caret leaves the character's extent to grapheme_text.
 */
#include "chat_emoji.h"

#include "core/l10n/grapheme_text.h"

#include <algorithm>

// The list is built on the first call and kept until the program ends, so callers may hold the
// reference. Its order is the grid's order: 216 entries fill 27 rows of eight, and adding or
// removing a single one shifts every later emoji by a cell and leaves the last row short.
const QStringList& chatEmojiList()
{
    // Rows of eight, as the panel's grid shows them. Eight end with the variation selector
    // U+FE0F, which is kept: without it they may show as plain symbols.
    static const QStringList list{
        QStringLiteral("😀"),      QStringLiteral("😁"),      QStringLiteral("😂"),
        QStringLiteral("🤣"),   QStringLiteral("😃"),      QStringLiteral("😄"),
        QStringLiteral("😅"),      QStringLiteral("😆"),      QStringLiteral("😉"),
        QStringLiteral("😊"),      QStringLiteral("😋"),      QStringLiteral("😎"),
        QStringLiteral("😍"),      QStringLiteral("😘"),      QStringLiteral("🥰"),
        QStringLiteral("😗"),      QStringLiteral("😙"),      QStringLiteral("😚"),
        QStringLiteral("🙂"),   QStringLiteral("🤗"),   QStringLiteral("🤩"),
        QStringLiteral("🤔"),   QStringLiteral("🤨"),   QStringLiteral("😐"),
        QStringLiteral("😑"),      QStringLiteral("😶"),      QStringLiteral("🙄"),
        QStringLiteral("😏"),      QStringLiteral("😣"),      QStringLiteral("😥"),
        QStringLiteral("😮"),      QStringLiteral("🤐"),   QStringLiteral("😯"),
        QStringLiteral("😪"),      QStringLiteral("😫"),      QStringLiteral("🥱"),
        QStringLiteral("😴"),      QStringLiteral("😌"),      QStringLiteral("😛"),
        QStringLiteral("😜"),      QStringLiteral("😝"),      QStringLiteral("🤤"),
        QStringLiteral("😒"),      QStringLiteral("😓"),      QStringLiteral("😔"),
        QStringLiteral("😕"),      QStringLiteral("🙃"),   QStringLiteral("🤑"),
        QStringLiteral("😲"),      QStringLiteral("☹️"), QStringLiteral("🙁"),
        QStringLiteral("😖"),      QStringLiteral("😞"),      QStringLiteral("😟"),
        QStringLiteral("😤"),      QStringLiteral("😢"),      QStringLiteral("😭"),
        QStringLiteral("😦"),      QStringLiteral("😧"),      QStringLiteral("😨"),
        QStringLiteral("😩"),      QStringLiteral("🤯"),   QStringLiteral("😬"),
        QStringLiteral("😰"),      QStringLiteral("😱"),      QStringLiteral("🥵"),
        QStringLiteral("🥶"),   QStringLiteral("😳"),      QStringLiteral("🤪"),
        QStringLiteral("😵"),      QStringLiteral("😡"),      QStringLiteral("😠"),
        QStringLiteral("🤬"),   QStringLiteral("😷"),      QStringLiteral("🤒"),
        QStringLiteral("🤕"),   QStringLiteral("🤢"),   QStringLiteral("🤮"),
        QStringLiteral("🤧"),   QStringLiteral("🥳"),   QStringLiteral("🥺"),
        QStringLiteral("🤠"),   QStringLiteral("😇"),      QStringLiteral("🤡"),
        QStringLiteral("🤥"),   QStringLiteral("🤫"),   QStringLiteral("🤭"),
        QStringLiteral("🧐"),   QStringLiteral("🤓"),   QStringLiteral("😈"),
        QStringLiteral("👿"),      QStringLiteral("👋"),      QStringLiteral("🤚"),
        QStringLiteral("🖐"),   QStringLiteral("✋"),      QStringLiteral("🖖"),
        QStringLiteral("👌"),      QStringLiteral("🤌"),   QStringLiteral("🤏"),
        QStringLiteral("✌️"), QStringLiteral("🤞"),   QStringLiteral("🤟"),
        QStringLiteral("🤘"),   QStringLiteral("🤙"),   QStringLiteral("👈"),
        QStringLiteral("👉"),      QStringLiteral("👆"),      QStringLiteral("👇"),
        QStringLiteral("☝️"), QStringLiteral("👍"),      QStringLiteral("👎"),
        QStringLiteral("✊"),      QStringLiteral("👊"),      QStringLiteral("🤛"),
        QStringLiteral("🤜"),   QStringLiteral("👏"),      QStringLiteral("🙌"),
        QStringLiteral("👐"),      QStringLiteral("🤲"),   QStringLiteral("🤝"),
        QStringLiteral("🙏"),      QStringLiteral("💪"),      QStringLiteral("🫶"),
        QStringLiteral("❤️"), QStringLiteral("🧡"),   QStringLiteral("💛"),
        QStringLiteral("💚"),      QStringLiteral("💙"),      QStringLiteral("💜"),
        QStringLiteral("🖤"),   QStringLiteral("🤍"),   QStringLiteral("🤎"),
        QStringLiteral("💔"),      QStringLiteral("❣️"), QStringLiteral("💕"),
        QStringLiteral("💞"),      QStringLiteral("💓"),      QStringLiteral("💗"),
        QStringLiteral("💖"),      QStringLiteral("💘"),      QStringLiteral("💝"),
        QStringLiteral("💯"),      QStringLiteral("💥"),      QStringLiteral("🔥"),
        QStringLiteral("✨"),      QStringLiteral("🌟"),      QStringLiteral("💫"),
        QStringLiteral("🎉"),      QStringLiteral("🎊"),      QStringLiteral("🎈"),
        QStringLiteral("🎁"),      QStringLiteral("🏆"),      QStringLiteral("🥇"),
        QStringLiteral("🥈"),   QStringLiteral("🥉"),   QStringLiteral("⚽"),
        QStringLiteral("🏀"),      QStringLiteral("🏓"),   QStringLiteral("🏸"),
        QStringLiteral("🎮"),      QStringLiteral("🎵"),      QStringLiteral("🎶"),
        QStringLiteral("☀️"), QStringLiteral("🌙"),      QStringLiteral("⭐"),
        QStringLiteral("☁️"), QStringLiteral("🌈"),      QStringLiteral("❄️"),
        QStringLiteral("🌹"),      QStringLiteral("🌸"),      QStringLiteral("🌻"),
        QStringLiteral("🍀"),      QStringLiteral("🍎"),      QStringLiteral("🍊"),
        QStringLiteral("🍉"),      QStringLiteral("🍇"),      QStringLiteral("🍓"),
        QStringLiteral("🍑"),      QStringLiteral("🥭"),   QStringLiteral("🍍"),
        QStringLiteral("☕"),      QStringLiteral("🍵"),      QStringLiteral("🍺"),
        QStringLiteral("🍻"),      QStringLiteral("🥂"),   QStringLiteral("🍷"),
        QStringLiteral("🎂"),      QStringLiteral("🍰"),      QStringLiteral("🍦"),
        QStringLiteral("🍔"),      QStringLiteral("🍟"),      QStringLiteral("🍕"),
        QStringLiteral("🌮"),   QStringLiteral("🍜"),      QStringLiteral("🍲"),
        QStringLiteral("🍚"),      QStringLiteral("🐶"),      QStringLiteral("🐱"),
        QStringLiteral("🐭"),      QStringLiteral("🐹"),      QStringLiteral("🐰"),
        QStringLiteral("🦊"),   QStringLiteral("🐻"),      QStringLiteral("🐼"),
        QStringLiteral("🐨"),      QStringLiteral("🐯"),      QStringLiteral("🦁"),
        QStringLiteral("🐮"),      QStringLiteral("🐷"),      QStringLiteral("🐸"),
        QStringLiteral("🐵"),      QStringLiteral("🐔"),      QStringLiteral("🐧"),
        QStringLiteral("🐦"),      QStringLiteral("🦄"),   QStringLiteral("🐝"),
    };
    return list;
}

ComposerEdit insertChatEmoji(const QString& text, qsizetype selectionStart, qsizetype selectionEnd,
                             const QString& emoji)
{
    // One negative offset is enough to append. This has to come before the clamping below, which
    // would turn -1 into 0 and put the emoji at the start of the text. "ab" with 😀 (two UTF-16
    // units) gives a caret at 4.
    if (selectionStart < 0 || selectionEnd < 0) {
        return {text + emoji, text.size() + emoji.size()};
    }
    // The two offsets may come in either order, and one past the end counts as the end. In "abcd",
    // 3 and 1 give start 1 and end 3, the same as 1 and 3; an offset of 9 becomes 4.
    const qsizetype start =
        std::clamp(std::min(selectionStart, selectionEnd), qsizetype(0), text.size());
    const qsizetype end =
        std::clamp(std::max(selectionStart, selectionEnd), qsizetype(0), text.size());
    QString edited = text;
    // With a bare caret the length is 0, so nothing is replaced and the emoji is just inserted.
    // Selecting "bc" in "abcd" and inserting 😀 gives "a😀d".
    edited.replace(start, end - start, emoji);
    // The caret moves by the emoji's length in UTF-16 units, not by one: 2 for 😀, 1 for ✋, and 2
    // for ☹️, whose variation selector counts too. A fixed step would leave the caret inside a
    // surrogate pair or before the selector.
    return {edited, start + emoji.size()};
}

std::optional<ComposerEdit> deleteChatEmojiBackward(const QString& text, qsizetype selectionStart,
                                                    qsizetype selectionEnd)
{
    // None, rather than an unchanged edit, tells the caller there is nothing to apply. It also
    // means that the code below always has a last character to find.
    if (text.isEmpty()) {
        return std::nullopt;
    }
    if (selectionStart < 0 || selectionEnd < 0) {
        // Without a selection the text is cut at the start of its last character. "hi😀" has four
        // units and its last boundary is at 2, so "hi" remains with the caret at 2; dropping one
        // unit would leave half a surrogate pair.
        const qsizetype start = grapheme_text::previousBoundary(text, text.size());
        return ComposerEdit{text.left(start), start};
    }
    // Clamping can turn a range into a caret: 6 and 9 in a text of four units both become 4, so
    // the last character is deleted as if the caret stood at the end.
    const qsizetype start =
        std::clamp(std::min(selectionStart, selectionEnd), qsizetype(0), text.size());
    const qsizetype end =
        std::clamp(std::max(selectionStart, selectionEnd), qsizetype(0), text.size());
    // A selected range is removed exactly as given, without moving its ends to character
    // boundaries, and the character before it stays. "abcd" with 1 to 3 selected becomes "ad",
    // caret at 1.
    if (start != end) {
        QString edited = text;
        edited.remove(start, end - start);
        return ComposerEdit{edited, start};
    }
    if (start == 0) {
        return std::nullopt;
    }
    // Here start equals end and is above 0, so there is a character to the left. Only the units
    // between its boundary and the caret go, and the text behind the caret is kept: "a😀b" with the
    // caret at 3 has its boundary at 1 and becomes "ab", caret at 1.
    const qsizetype from = grapheme_text::previousBoundary(text, start);
    QString edited = text;
    edited.remove(from, start - from);
    return ComposerEdit{edited, from};
}
