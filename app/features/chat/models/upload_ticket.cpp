/*
 * Reads the backend's upload answer into a ticket. The file record and the upload request must be
 * present, while headers, object storage settings and the skip mark are optional. Header values
 * are turned into text here, so the sender can use them as they are.
 */
#include "features/chat/models/upload_ticket.h"

#include "core/network/json_decode_error.h"
#include "core/network/json_fields.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Adds the demand for presence to optionalObject(); a missing "file" throws "file is required".
QJsonObject requiredObject(const QJsonObject& json, QStringView key)
{
    const std::optional<QJsonObject> object = json_fields::optionalObject(json, key);
    if (!object)
        throw JsonDecodeError(
            QString(key.toString() + QStringLiteral(" is required")).toStdString());
    return *object;
}

// A header value as text, whatever JSON it was.
QString headerText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // Seventeen significant digits keep a double exact: 3600 gives "3600", but 0.1 gives
        // "0.10000000000000001".
        return QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Array:
        // The compact form has no line breaks, which a header value can't hold.
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

} // namespace

UploadTicket UploadTicket::fromJson(const QJsonObject& json)
{
    UploadTicket ticket;
    ticket.file = UploadedFileRecord::fromJson(requiredObject(json, u"file"));
    // Needed even when "skip_upload" is true or "cos" is given; without it there is no ticket.
    const QJsonObject upload = requiredObject(json, u"upload_url");
    ticket.url = json_fields::optionalString(upload, u"url").value_or(QString());
    ticket.method = json_fields::optionalString(upload, u"method").value_or(QStringLiteral("PUT"));
    const QJsonValue headers = upload.value(u"headers");
    // Headers that are not an object are ignored and leave the list empty.
    if (headers.isObject()) {
        const QJsonObject object = headers.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            ticket.headers.append({it.key(), headerText(it.value())});
    }
    const QJsonValue cos = json.value(u"cos");
    if (cos.isObject()) {
        const CosUploadConfig config = CosUploadConfig::fromJson(cos.toObject());
        // Settings that are not valid leave cos unset, so the ticket still offers the request read
        // above.
        if (config.isValid())
            ticket.cos = config;
    }
    ticket.skipUpload = json_fields::optionalBool(json, u"skip_upload").value_or(false);
    return ticket;
}
