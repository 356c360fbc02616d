/*
 * Applies a batch of read receipts to a message list. The chat's receipts are first indexed by
 * server id, then the messages are walked once and looked up in that index.
 */
#include "features/chat/utils/chat_read_receipts.h"

#include <QHash>

std::optional<QList<im::MessageRecord>>
applyMessageReadReceipts(const std::function<bool(const im::ReadReceipt&)>& belongsToChat,
                         bool isC2c, const QList<im::MessageRecord>& messages,
                         const QList<im::ReadReceipt>& receipts)
{
    QHash<QString, im::ReadReceipt> byMessageId;
    for (const im::ReadReceipt& receipt : receipts) {
        // Ids are trimmed here and at the lookup so that they match. Blank ones are dropped, or
        // they would match messages that have no server id.
        const QString id = receipt.msgID.trimmed();
        if (!id.isEmpty() && belongsToChat(receipt)) {
            byMessageId.insert(id, receipt);
        }
    }
    if (byMessageId.isEmpty()) {
        return std::nullopt;
    }
    std::optional<QList<im::MessageRecord>> changed;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const im::MessageRecord& message = messages.at(i);
        const auto receipt = byMessageId.constFind(message.msgID.trimmed());
        // Messages already read are skipped, so a repeated receipt does not count as a change and
        // the flag is not taken back.
        if (receipt == byMessageId.constEnd() || message.isPeerRead) {
            continue;
        }
        const bool read =
            isC2c ? receipt->isPeerRead : receipt->unreadCount == 0 && receipt->readCount >= 1;
        if (!read) {
            continue;
        }
        // The copy is made at the first change and reused for later ones; its indexes match those
        // of `messages`.
        if (!changed) {
            changed = messages;
        }
        (*changed)[i].isPeerRead = true;
    }
    return changed;
}
