/*
 * Turns a conversation or a message into one line of localized text by trying sources in a fixed
 * order and stopping at the first that applies. A draft wins over the last message. A message then
 * passes the recall test, the file and contact-card readers and the two friend tests, and only
 * what is left is named by its element type. No state is kept: the texts and readers come in as
 * arguments.
 */
#include "features/messages/utils/conversation_preview.h"

#include "core/l10n/app_localizations.h"
#include "features/chat/utils/friend_accepted_message.h"
#include "features/contacts/utils/friend_request_signal.h"
#include "im/conversation_record.h"
#include "im/message_record.h"

namespace {

QString text(const AppLocalizations& texts, const char16_t* key)
{
    return texts.text(QString::fromUtf16(key));
}

// The recaller's nickname, else the sender's name card, else the sender's nickname.
QString recallerName(const im::MessageRecord& message)
{
    // Names are trimmed before the test, so one made of spaces counts as missing and the next
    // candidate is tried.
    const QString candidates[] = {
        message.revoker ? message.revoker->nickName.trimmed() : QString(),
        message.nameCard.trimmed(),
        message.nickName.trimmed(),
    };
    for (const QString& name : candidates) {
        if (!name.isEmpty()) {
            return name;
        }
    }
    return {};
}

QString recallPreview(const im::MessageRecord& message, const AppLocalizations& texts)
{
    // Tested before the group, so the user's own message recalled in a group gets this wording and
    // no name.
    if (message.isSelf) {
        return text(texts, u"conversationPreviewRecalledBySelf");
    }
    // One-to-one chats, and group recalls where no candidate holds a name, end at the nameless
    // notice below.
    if (!message.groupID.trimmed().isEmpty()) {
        const QString name = recallerName(message);
        if (!name.isEmpty()) {
            return name + text(texts, u"conversationPreviewRecalledInGroup");
        }
    }
    return text(texts, u"conversationPreviewRecalled");
}

QString elementPreview(const im::MessageRecord& message, const AppLocalizations& texts,
                       const ConversationPreviewReaders& readers)
{
    switch (message.elemType) {
    case im::ElemType::Text: {
        // A text message without its element gives an empty line, not the general label at the
        // end.
        const auto* element = message.elem<im::TextElem>();
        return element ? element->text.trimmed() : QString();
    }
    case im::ElemType::Image:
        return text(texts, u"conversationPreviewImage");
    case im::ElemType::Sound:
        return text(texts, u"conversationPreviewVoice");
    case im::ElemType::Video:
        return text(texts, u"conversationPreviewVideo");
    case im::ElemType::File:
        return text(texts, u"conversationPreviewFile");
    case im::ElemType::Location:
        return text(texts, u"conversationPreviewLocation");
    case im::ElemType::Face:
        return text(texts, u"conversationPreviewSticker");
    case im::ElemType::GroupTips:
        return readers.groupTipsText(message, texts)
            .value_or(text(texts, u"conversationPreviewSystemMessage"));
    case im::ElemType::GroupReport:
        return text(texts, u"conversationPreviewSystemMessage");
    case im::ElemType::Merger:
        return text(texts, u"conversationPreviewChatHistory");
    case im::ElemType::Stream:
        return text(texts, u"conversationPreviewStreaming");
    // These kinds have no label of their own. Custom messages with a known format were already
    // caught in buildMessagePreview.
    case im::ElemType::None:
    case im::ElemType::Custom:
        break;
    }
    return text(texts, u"conversationPreviewMessage");
}

} // namespace

QString buildConversationPreview(const im::ConversationRecord& conversation,
                                 const AppLocalizations& texts,
                                 const ConversationPreviewReaders& readers)
{
    const QString draft = conversation.draftText.trimmed();
    // A draft of spaces alone is passed over and the last message shows; a draft "  hi " gives the
    // draft label followed by "hi".
    if (!draft.isEmpty()) {
        return text(texts, u"conversationPreviewDraft") + draft;
    }
    if (!conversation.lastMessage) {
        return {};
    }
    return buildMessagePreview(*conversation.lastMessage, texts, readers);
}

QString buildMessagePreview(const im::MessageRecord& message, const AppLocalizations& texts,
                            const ConversationPreviewReaders& readers)
{
    // Recall comes before any look at the content, otherwise the text or file name of a recalled
    // message could still appear in the row.
    if (message.isRecalled()) {
        return recallPreview(message, texts);
    }
    if (const auto fileName = readers.fileName(message)) {
        return text(texts, u"conversationPreviewFileNamed") + *fileName;
    }
    if (readers.isContactCard(message)) {
        // The brackets are added here, while the labels in elementPreview are returned just as the
        // texts give them.
        return u'[' + text(texts, u"conversationPreviewContactCard") + u']';
    }
    if (isChatFriendAcceptedMessage(message)) {
        return text(texts, u"notificationFriendAccepted");
    }
    // The line stays empty on purpose: further down the message would get a label by its element
    // type.
    if (isFriendRequestCreatedMessage(message)) {
        return {};
    }
    return elementPreview(message, texts, readers);
}
