/*
 * Works out how pin syncs found in messages change a chat's pinned message. newestPinSyncInPage
 * picks the sync that matters from a history page, and applyPinSyncAt checks a sync's time against
 * the newest one applied and turns it into an outcome. For a pin it relies on
 * resolvePinnedMessageFromSync to fill in the sender and content. No state is kept here: the
 * newest sync time is passed in.
 */
#include "features/chat/utils/chat_pin_sync.h"

#include "features/chat/models/chat_state.h"
#include "features/chat/utils/chat_message_list.h"
#include "features/chat/utils/pinned_message_text.h"

namespace {

// Searches the page before the loaded messages. The pointer returned points into one of the two
// lists, so it holds only while that list lives unchanged.
const im::MessageRecord* findInLists(const QString& id, const QList<im::MessageRecord>& page,
                                     const QList<im::MessageRecord>& messages)
{
    if (id.isEmpty()) {
        return nullptr;
    }
    for (const QList<im::MessageRecord>* list : {&page, &messages}) {
        const qsizetype index = indexOfMessageKey(*list, id);
        if (index >= 0) {
            return &list->at(index);
        }
    }
    return nullptr;
}

} // namespace

PinnedMessage resolvePinnedMessageFromSync(const GroupMessagePinSyncMessage& sync,
                                           const QList<im::MessageRecord>& page,
                                           const QList<im::MessageRecord>& messages)
{
    QString senderName = sync.senderName.trimmed();
    QString content = sync.content.trimmed();
    // Sender and content are filled separately, so a value the sync does carry is not overwritten
    // by the preview.
    if (senderName.isEmpty() || content.isEmpty()) {
        const LegacyPinnedPreview preview = parseLegacyPinnedPreview(sync.previewText);
        if (senderName.isEmpty()) {
            senderName = preview.senderName.trimmed();
        }
        if (content.isEmpty()) {
            content = preview.content.trimmed();
        }
    }
    const QString messageId = sync.messageId.trimmed();
    // Comes after the preview step because the preview can supply a placeholder too. If the
    // message is not found or yields no name, the sender stays as it was.
    if (senderName.isEmpty() || isPlaceholderPinnedSenderName(senderName)) {
        if (const im::MessageRecord* message = findInLists(messageId, page, messages)) {
            const QString resolved = resolvePinnedMessageSenderName(*message);
            if (!resolved.isEmpty()) {
                senderName = resolved;
            }
        }
    }
    return PinnedMessage{messageId, senderName, content, 0};
}

PinSyncOutcome applyPinSyncAt(std::optional<qint64> latestSyncTime,
                              const GroupMessagePinSyncMessage& sync, qint64 time,
                              const QList<im::MessageRecord>& page,
                              const QList<im::MessageRecord>& messages)
{
    // Only a strictly older sync is refused: with 100 applied last, 99 changes nothing, while 100
    // is applied again.
    if (latestSyncTime && *latestSyncTime > time) {
        return {};
    }
    // An unpin needs no message details, so it returns before they are checked. Applied without a
    // pin means "clear it", whereas the default outcome means "leave the pin alone".
    if (sync.action == GroupMessagePinAction::unpinned) {
        return {true, std::nullopt};
    }
    PinnedMessage pin = resolvePinnedMessageFromSync(sync, page, messages);
    if (pin.messageId.isEmpty() || pin.senderName.isEmpty() || pin.content.isEmpty()) {
        return {};
    }
    // The resolved pin still has time 0; the sync's time is set here.
    pin.messageServerTime = time;
    return {true, pin};
}

std::optional<TimedPinSync>
newestPinSyncInPage(const QList<im::MessageRecord>& page, qint64 notBefore,
                    const std::function<bool(const QString& syncConversationId)>& concernsChat)
{
    std::optional<TimedPinSync> chosen;
    qint64 best = notBefore;
    for (const im::MessageRecord& record : page) {
        std::optional<GroupMessagePinSyncMessage> sync = parseGroupMessagePinSyncMessage(record);
        if (!sync || !concernsChat(sync->conversationId)) {
            continue;
        }
        // Starting from notBefore, the bound rises with each match and equal times pass. With a
        // bound of 50 and times 60, 40, 60, the second 60 is chosen.
        if (record.timestamp >= best) {
            best = record.timestamp;
            chosen = TimedPinSync{std::move(*sync), record.timestamp};
        }
    }
    return chosen;
}
