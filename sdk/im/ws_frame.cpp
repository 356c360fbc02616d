/*
 * Parses one text frame from the service into a ServiceFrame. The kind starts as Unreadable and is
 * raised step by step, so whatever the parser cannot place keeps the last kind that was proved.
 */
#include "im/ws_frame.h"

#include "im/im_codes.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace im {

ServiceFrame ServiceFrame::parse(const QString& text)
{
    ServiceFrame parsed;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return parsed;
    }
    // From here the text is a JSON object. It stays Other unless the type is "res", or "evt" with
    // a usable event name.
    parsed.kind = Kind::Other;
    const QJsonObject frame = document.object();
    const QString type = frame.value(QLatin1StringView("type")).toString();
    if (type == QLatin1StringView("res")) {
        parsed.kind = Kind::Answer;
        parsed.id = frame.value(QLatin1StringView("id")).toInteger(-1);
        const QJsonValue codeValue = frame.value(QLatin1StringView("code"));
        // A missing or non-numeric code becomes a failed answer, not a dropped frame. The id is
        // already set, so the failure can still be matched to its request.
        if (!codeValue.isDouble()) {
            parsed.answer = ImResult<QJsonValue>::failure(
                code::kInvalidParameter, QStringLiteral("unreadable answer from the IM service"));
        } else if (const int resultCode = codeValue.toInt(); resultCode != code::kOk) {
            parsed.answer = ImResult<QJsonValue>::failure(
                resultCode, frame.value(QLatin1StringView("desc")).toString());
        } else {
            parsed.answer = ImResult<QJsonValue>::success(frame.value(QLatin1StringView("data")));
        }
    } else if (type == QLatin1StringView("evt")) {
        const QString event = frame.value(QLatin1StringView("event")).toString();
        // An event without a name stays Other.
        if (!event.isEmpty()) {
            parsed.kind = Kind::Event;
            parsed.event = event;
            parsed.inboxSeq = frame.value(QLatin1StringView("inboxSeq")).toInteger(0);
            parsed.data = frame.value(QLatin1StringView("data")).toObject();
        }
    }
    return parsed;
}

} // namespace im
