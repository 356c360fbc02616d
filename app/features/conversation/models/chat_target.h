#pragma once

#include "features/conversation/models/chat_kind.h"

#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>

// The one-to-one partner or the work group a chat is with. Two targets are equal when kind and
// id are equal; the title is what was known when the target was made and plays no part.
class ChatTarget {
    Q_GADGET
    Q_PROPERTY(ChatKind kind MEMBER kind)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString conversationId READ conversationId)

public:
    ChatKind kind = ChatKind::c2c;
    QString id;
    QString title;

    // "c2c_" or "group_" followed by the id, unchanged: the IM service's conversation id.
    QString conversationId() const;

    // Exactly "kind", "id" and "title", in this order.
    QJsonObject toJson() const;

    // "kind" "workGroup" gives a work group, any other kind or none one-to-one; a missing id is
    // empty and a missing title is the id. Throws JsonDecodeError when one of the three members
    // is present and not a text.
    static ChatTarget fromJson(const QJsonObject& json);

    bool operator==(const ChatTarget& other) const { return kind == other.kind && id == other.id; }
};

size_t qHash(const ChatTarget& target, size_t seed = 0) noexcept;

// The family key of a chat's holders: kind and id, as equality has it.
QString providerFamilyKey(const ChatTarget& target);

Q_DECLARE_METATYPE(ChatTarget)
