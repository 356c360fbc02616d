#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace im {
struct MessageRecord;
}

// A user's card as a "varmesh.contact_card" custom message carries it.
struct ChatContactCardPayload {
    static inline const QString biz = QStringLiteral("varmesh.contact_card");

    QString userId;
    QString nickname;
    std::optional<QString> avatarUrl;

    // nullopt when a member has the wrong JSON type.
    static std::optional<ChatContactCardPayload> fromJson(const QJsonObject& json);

    QJsonObject toJson() const;
    // The custom data: the members in their fixed order, "avatar_url" only when non-empty.
    QString toJsonString() const;

    friend bool operator==(const ChatContactCardPayload&, const ChatContactCardPayload&) = default;
};

// The card of a "varmesh.contact_card" message whose user id and nickname are set (not trimmed).
std::optional<ChatContactCardPayload> parseChatContactCardMessage(const im::MessageRecord& message);
bool isChatContactCardMessage(const im::MessageRecord& message);
