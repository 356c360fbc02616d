#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace localserver {

// One to-do of a group conversation as it is stored and sent.
struct TodoRecord {
    QString id;
    QString conversationId;
    QString title;
    QString creatorUserId;
    QString creatorName;
    QString createdAt;
    bool isCompleted = false;
    QString completedAt;
    QString completedByUserId;
    QString completedByName;
    std::optional<QString> sourceMessageId;
    std::optional<qint64> sourceMessageSeq;

    // The item of the API and of the IM event; the completion members only for a completed
    // to-do, the source members only when they were given.
    QJsonObject toJson() const;
};

} // namespace localserver
