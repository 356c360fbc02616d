#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// One to-do of a work group, as the backend and the to-do events describe it.
struct GroupTodoItem {
    QString id;
    QString title;
    QString creatorName;
    QDateTime createdAt;
    bool isCompleted = false;
    std::optional<QDateTime> completedAt;

    // nullopt when "id" is not a text, "created_at" is not a readable time, or any known member
    // has another JSON type than its own.
    static std::optional<GroupTodoItem> fromApiJson(const QJsonObject& json);

    friend bool operator==(const GroupTodoItem&, const GroupTodoItem&) = default;
};
