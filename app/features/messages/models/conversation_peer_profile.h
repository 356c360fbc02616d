#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

// What the program knows of the peer of a one-to-one conversation: the name to show, the
// avatar and the remark the signed-in user gave the peer.
class ConversationPeerProfile {
    Q_GADGET
    Q_PROPERTY(QString displayName MEMBER displayName)
    Q_PROPERTY(QString faceUrl READ faceUrlOrEmpty)
    Q_PROPERTY(QString friendRemark READ friendRemarkOrEmpty)

public:
    // Empty when not known.
    QString displayName;
    std::optional<QString> faceUrl;
    std::optional<QString> friendRemark;

    // "display_name" always, "face_url" and "friend_remark" only when set.
    QJsonObject toJson() const;

    // An absent or null "display_name" reads as empty. Throws JsonDecodeError for a member of
    // another JSON type.
    static ConversationPeerProfile fromJson(const QJsonObject& json);

    QString faceUrlOrEmpty() const { return faceUrl.value_or(QString()); }
    QString friendRemarkOrEmpty() const { return friendRemark.value_or(QString()); }

    bool operator==(const ConversationPeerProfile& other) const = default;
};

Q_DECLARE_METATYPE(ConversationPeerProfile)
