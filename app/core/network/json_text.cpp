#include "core/network/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace json_text {

ParseResult parse(QStringView text)
{
    // QJsonDocument reads only objects and lists at the top, so the text is read as the one
    // element of a list; a text holding more than one value (or none) is then no JSON value.
    const QByteArray wrapped = '[' + text.toUtf8() + ']';
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError) {
        return {std::nullopt, QStringLiteral("%1 at offset %2")
                                  .arg(error.errorString())
                                  .arg(qMax(0, error.offset - 1))};
    }
    const QJsonArray array = document.array();
    if (array.size() != 1) {
        return {std::nullopt, array.isEmpty() ? QStringLiteral("no JSON value")
                                              : QStringLiteral("more than one JSON value")};
    }
    return {array.first(), QString()};
}

QString serialize(const QJsonValue& value)
{
    if (value.isObject()) {
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

} // namespace json_text
