#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace localserver {

// One favourite as it is stored and sent. The file, sender and source parts are kept as the
// objects the endpoint validated.
struct FavoriteRecord {
    // The place in the owner's list: later favourites have larger positions.
    qint64 position = 0;
    QString id;
    QString ownerId;
    std::optional<QString> messageId;
    QString messageType;
    QString content;
    std::optional<QJsonObject> file;
    QJsonObject sender;
    QJsonObject source;
    std::optional<QString> messageAt;
    QString createdAt;

    // What a search looks in: content, file name, sender's nickname and source title, case
    // folded.
    QString searchText() const;
    // The item of the API: "file" and "message_at" only when set, "message_id" null for none.
    QJsonObject toJson() const;
};

} // namespace localserver
