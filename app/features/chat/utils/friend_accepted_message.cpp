#include "features/chat/utils/friend_accepted_message.h"

#include "im/message_record.h"

#include <QJsonDocument>
#include <QJsonObject>

bool isChatFriendAcceptedMessage(const im::MessageRecord& message)
{
    const auto* custom = message.elem<im::CustomElem>();
    // Anyone can post this JSON; only the IM service's mark makes it the backend's notice.
    if (message.elemType != im::ElemType::Custom || custom == nullptr || !message.sentByService) {
        return false;
    }
    const QJsonDocument document = QJsonDocument::fromJson(custom->data.trimmed().toUtf8());
    if (!document.isObject()) {
        return false;
    }
    const QJsonObject data = document.object();
    const QJsonValue requestId = data.value(QStringLiteral("request_id"));
    return data.value(QStringLiteral("biz")) == QStringLiteral("varmesh.friend_accepted") &&
           (requestId.isUndefined() || requestId.isString());
}
