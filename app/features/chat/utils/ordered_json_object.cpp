/*
 * Keeps each member as finished JSON text beside its plain value. The text form joins the stored
 * texts in order of appending, while the Qt object is built from the values; a nested object
 * supplies both, so its own order survives in the text.
 */
#include "features/chat/utils/ordered_json_object.h"

#include "core/network/json_text.h"

#include <QJsonArray>

OrderedJsonObject& OrderedJsonObject::append(const QString& key, const QJsonValue& value)
{
    m_members.append({key, json_text::serialize(value), value});
    return *this;
}

OrderedJsonObject& OrderedJsonObject::append(const QString& key, const OrderedJsonObject& value)
{
    // The nested object is captured as it is now; members appended to it later don't appear here.
    m_members.append({key, value.toJsonString(), value.toJsonObject()});
    return *this;
}

OrderedJsonObject& OrderedJsonObject::append(const QString& key,
                                             const QList<OrderedJsonObject>& values)
{
    QString json = QStringLiteral("[");
    QJsonArray array;
    for (const OrderedJsonObject& value : values) {
        // Size 1 means that only the opening bracket is written, so the first element gets no
        // comma and an empty list gives "[]".
        if (json.size() > 1) {
            json += u',';
        }
        json += value.toJsonString();
        array.append(value.toJsonObject());
    }
    json += u']';
    m_members.append({key, json, array});
    return *this;
}

QString OrderedJsonObject::toJsonString() const
{
    QString json = QStringLiteral("{");
    for (const Member& member : m_members) {
        if (json.size() > 1) {
            json += u',';
        }
        json += json_text::serialize(member.key) + u':' + member.json;
    }
    return json + u'}';
}

QJsonObject OrderedJsonObject::toJsonObject() const
{
    QJsonObject object;
    for (const Member& member : m_members) {
        // Keys should be distinct: insert() keeps the last value of a repeated key, while the text
        // form writes both members.
        object.insert(member.key, member.value);
    }
    return object;
}
