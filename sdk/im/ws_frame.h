#pragma once

#include "im/im_result.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace im {

// One text frame of the IM service as the transport reads it: the answer to a request, an
// event, something else (ignored) or no JSON object at all (dropped with a warning).
struct ServiceFrame {
    enum class Kind { Unreadable, Other, Answer, Event };

    Kind kind = Kind::Unreadable;
    // An answer: the request's id (-1 when it has none) and the code, text and data.
    qint64 id = -1;
    ImResult<QJsonValue> answer;
    // An event: its name (never empty), the inbox sequence (0 without one) and the data.
    QString event;
    qint64 inboxSeq = 0;
    QJsonObject data;

    static ServiceFrame parse(const QString& text);
};

} // namespace im
