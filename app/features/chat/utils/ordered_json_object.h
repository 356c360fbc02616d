#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// A JSON object that keeps its members in the order they were appended. Qt's own object sorts
// them by name, but peers and the backend read the formats with their members in a fixed order.
class OrderedJsonObject {
public:
    OrderedJsonObject& append(const QString& key, const QJsonValue& value);
    OrderedJsonObject& append(const QString& key, const OrderedJsonObject& value);
    OrderedJsonObject& append(const QString& key, const QList<OrderedJsonObject>& values);

    bool isEmpty() const { return m_members.isEmpty(); }

    // Compact JSON text with the members in order.
    QString toJsonString() const;
    QJsonObject toJsonObject() const;

private:
    struct Member {
        QString key;
        QString json;
        QJsonValue value;
    };
    QList<Member> m_members;
};
