/*
 * Opens quoted messages and picks the name a quote shows, working from the loose map QML hands
 * over. openReply checks the map and the conversation first, then waits for the chat's jump and
 * shows a toast if that fails or leads to a recalled message. Both public methods look the quoted
 * message up among the chat's loaded ones.
 */
#include "chat_reply_state.h"

#include "chat_display_support.h"
#include "core/logger/app_logger.h"
#include "features/chat/models/chat_reply.h"
#include "features/chat/presentation/pages/chat_page_state.h"
#include "features/chat/providers/chat_notifier.h"
#include "features/chat/utils/chat_message_revoke.h"

#include <QCoroTask>

#include <exception>
#include <optional>

namespace {

// A quote without a message id is no reply at all; other missing fields just become empty strings.
std::optional<ChatReply> replyOf(const QVariantMap& value)
{
    const QString id = value.value(QStringLiteral("messageId")).toString().trimmed();
    if (id.isEmpty()) {
        return std::nullopt;
    }
    return ChatReply{id, value.value(QStringLiteral("conversationId")).toString(),
                     value.value(QStringLiteral("senderName")).toString(),
                     value.value(QStringLiteral("preview")).toString()};
}

// The loaded message whose server id is `id`, or null.
const im::MessageRecord* loadedById(const ChatNotifier* chat, const QString& id)
{
    if (!chat || id.isEmpty()) {
        return nullptr;
    }
    for (const im::MessageRecord& message : chat->state().messages) {
        if (message.msgID.trimmed() == id) {
            // Points into the chat's own list, so use it at once and do not hold it across a
            // co_await.
            return &message;
        }
    }
    return nullptr;
}

} // namespace

ChatReplyState::ChatReplyState(QObject* parent)
    : QObject(parent)
{}

void ChatReplyState::openReply(const QVariantMap& value)
{
    const std::optional<ChatReply> reply = replyOf(value);
    if (!reply || !m_page || !m_page->chat()) {
        return;
    }
    if (reply->conversationId != m_page->replyConversationId()) {
        chat_display::infoToast(m_page, QStringLiteral("chatDisplayMessageNotFound"));
        return;
    }
    // The lambda captures nothing on purpose: its parameters are copied into the coroutine frame,
    // while captures would die with the temporary lambda at the first suspension. The guarded
    // pointers turn null if this object or the chat is destroyed during the wait.
    [](QPointer<ChatReplyState> self, QPointer<ChatNotifier> chat,
       QString id) -> QCoro::Task<void> {
        bool found = false;
        try {
            if (chat) {
                found = co_await chat->jumpToMessage(id);
            }
        } catch (const std::exception& error) {
            // After an exception found stays false, so the user still gets the toast below.
            AppLogger::w(QStringLiteral("Open quoted message failed"), error);
        }
        if (!self || !self->m_page) {
            co_return;
        }
        const im::MessageRecord* quoted = loadedById(chat, id);
        if (!found || (quoted && isChatMessageRevoked(*quoted))) {
            chat_display::infoToast(self->m_page, QStringLiteral("chatDisplayReplyUnavailable"));
        }
    }(this, m_page->chat(), reply->messageId);
}

QString ChatReplyState::quoteSenderName(const QVariantMap& value) const
{
    const QString carried = value.value(QStringLiteral("senderName")).toString().trimmed();
    const im::MessageRecord* quoted =
        loadedById(m_page ? m_page->chat() : nullptr,
                   value.value(QStringLiteral("messageId")).toString().trimmed());
    // For the user's own message the preview name wins even over a carried name; without a preview
    // the carried name stands.
    if (quoted && m_page && (quoted->isSelf || carried.isEmpty())) {
        if (const std::optional<ChatMessagePreview> preview = m_page->messagePreview(*quoted)) {
            return preview->senderName;
        }
    }
    return carried;
}
