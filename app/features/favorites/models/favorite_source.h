#pragma once

#include <QJsonObject>
#include <QString>

// The conversation a favourite's message came from, with its title as shown at the time.
struct FavoriteSource {
    QString conversationId;
    QString title;

    bool isEmpty() const { return conversationId.isEmpty() && title.isEmpty(); }

    // Missing and null members are empty; a member of another JSON type throws JsonDecodeError.
    static FavoriteSource fromJson(const QJsonObject& json);
    QJsonObject toJson() const;

    friend bool operator==(const FavoriteSource&, const FavoriteSource&) = default;
};
