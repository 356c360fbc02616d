#pragma once

#include "im/im_codes.h"
#include "im/im_result.h"
#include "im/json_reader.h"

#include <QJsonValue>

namespace im {

// Turns the service's answer into a typed result with `read`; an answer whose data does not
// read fails with 90003 instead of handing half a record on.
template <typename T, typename Read>
ImResult<T> readAnswer(const ImResult<QJsonValue>& answer, Read read)
{
    if (!answer.ok()) {
        return ImResult<T>::failureOf(answer);
    }
    if (!answer.data || !answer.data->isObject()) {
        return ImResult<T>::failure(code::kInvalidParameter,
                                    QStringLiteral("unreadable answer from the IM service"));
    }
    JsonReader reader(answer.data->toObject());
    T value = read(reader);
    if (reader.failed()) {
        return ImResult<T>::failure(
            code::kInvalidParameter,
            QStringLiteral("unreadable answer from the IM service: %1").arg(reader.error()));
    }
    return ImResult<T>::success(std::move(value));
}

inline ImResult<void> voidAnswer(const ImResult<QJsonValue>& answer)
{
    return answer.ok() ? ImResult<void>::success() : ImResult<void>::failureOf(answer);
}

} // namespace im
