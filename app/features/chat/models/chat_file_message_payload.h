#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace im {
struct MessageRecord;
}

// A stored file or image as a "varmesh.file" custom message carries it.
struct ChatFileMessagePayload {
    static inline const QString biz = QStringLiteral("varmesh.file");

    QString fileId;
    QString fileName;
    QString contentType;
    qint64 sizeBytes = 0;
    QString checksum;
    QString conversationId;
    QDateTime uploadedAt;
    std::optional<QString> publicUrl;

    // The members of the custom data with their defaults ("uploaded_at" missing or unreadable
    // gives `now`); nullopt when a member has the wrong JSON type. The acceptance rule is the
    // message reader's.
    static std::optional<ChatFileMessagePayload>
    fromJson(const QJsonObject& json, const QDateTime& now = QDateTime::currentDateTimeUtc());

    QJsonObject toJson() const;
    // The custom data: the members in their fixed order, "public_url" only when non-empty.
    QString toJsonString() const;

    friend bool operator==(const ChatFileMessagePayload&, const ChatFileMessagePayload&) = default;
};

// The payload of a "varmesh.file" message whose file id, name and conversation id are set.
std::optional<ChatFileMessagePayload>
parseChatFileMessage(const im::MessageRecord& message,
                     const QDateTime& now = QDateTime::currentDateTimeUtc());
bool isChatFileMessage(const im::MessageRecord& message);
