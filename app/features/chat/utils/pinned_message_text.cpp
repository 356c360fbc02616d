/*
 * Finds a pinned message's sender name, from the record or from a one-line preview.
 */
#include "features/chat/utils/pinned_message_text.h"

#include "im/message_record.h"

QString resolvePinnedMessageSenderName(const im::MessageRecord& message)
{
    const QString nickName = message.nickName.trimmed();
    return nickName.isEmpty() ? message.sender.trimmed() : nickName;
}

bool isPlaceholderPinnedSenderName(const QString& name)
{
    const QString trimmed = name.trimmed();
    return trimmed.toLower() == u"me" || trimmed == u"我";
}

LegacyPinnedPreview parseLegacyPinnedPreview(const QString& previewText)
{
    const QString text = previewText.trimmed();
    // The ASCII separator is tried on the whole text first, so "A：b: c" gives the sender "A：b" and
    // the content "c".
    for (const QString& separator : {QStringLiteral(": "), QStringLiteral("：")}) {
        const qsizetype at = text.indexOf(separator);
        // A separator at position 0 leaves no sender, so ": hi" stays whole as content.
        if (at > 0) {
            return {text.mid(at + separator.size()).trimmed(), text.left(at).trimmed()};
        }
    }
    return {text, QString()};
}
