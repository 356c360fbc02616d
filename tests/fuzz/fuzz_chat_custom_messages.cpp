// Every reader of the chat's custom message formats on any text: none or a payload, never a
// throw or a crash; and what a reader accepts, its writer writes back to the same payload. The
// to-do list answer of the backend, read from the same text, fails only with JsonDecodeError.
#include "core/network/json_decode_error.h"
#include "features/chat/models/chat_contact_card_payload.h"
#include "features/chat/models/chat_file_message_payload.h"
#include "features/chat/models/group_message_pin_sync_message.h"
#include "features/chat/models/group_todo_list_result.h"
#include "features/chat/models/group_todo_sync_message.h"
#include "features/chat/models/peer_translation_preference_sync_message.h"
#include "features/chat/utils/friend_accepted_message.h"
#include "im/message_record.h"

#include <QJsonDocument>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

im::MessageRecord customMessage(const QString& data)
{
    im::MessageRecord message;
    message.setElement(im::CustomElem{data, QString(), QString()});
    message.sentByService = true;
    message.groupID = QStringLiteral("g1");
    return message;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const im::MessageRecord message = customMessage(text);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);

    // An empty optional address is written as none.
    if (auto file = parseChatFileMessage(message, now)) {
        if (file->publicUrl && file->publicUrl->isEmpty()) {
            file->publicUrl.reset();
        }
        if (parseChatFileMessage(customMessage(file->toJsonString()), now) != file) {
            std::abort();
        }
    }
    if (auto card = parseChatContactCardMessage(message)) {
        if (card->avatarUrl && card->avatarUrl->isEmpty()) {
            card->avatarUrl.reset();
        }
        if (parseChatContactCardMessage(customMessage(card->toJsonString())) != card) {
            std::abort();
        }
    }
    if (const auto pin = parseGroupMessagePinSyncMessage(message)) {
        if (parseGroupMessagePinSyncMessage(customMessage(pin->toJsonString())) != pin) {
            std::abort();
        }
    }
    if (const auto language = parsePeerTranslationPreferenceSyncMessage(message)) {
        if (parsePeerTranslationPreferenceSyncMessage(customMessage(language->toJsonString())) !=
            language) {
            std::abort();
        }
    }
    if (const auto todo = parseGroupTodoSyncMessage(message)) {
        if (todo->todo && todo->todoId() != todo->todo->id) {
            std::abort();
        }
    }
    parseChatFriendAcceptedMessage(message);
    try {
        const auto list =
            GroupTodoListResult::fromApiJson(QJsonDocument::fromJson(text.toUtf8()).object());
        for (const GroupTodoItem& item : list.items) {
            if (!item.createdAt.isValid()) {
                std::abort();
            }
        }
    } catch (const JsonDecodeError&) {
    }
    return 0;
}
