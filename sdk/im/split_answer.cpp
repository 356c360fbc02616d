#include "im/split_answer.h"

#include <QJsonArray>

namespace im {

namespace {
const QString kContinuation = QStringLiteral("continuation");
}

std::optional<SplitAnswer::Continuation> SplitAnswer::continuationOf(const QJsonValue& data)
{
    const QJsonValue value = data.toObject().value(kContinuation);
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject continuation = value.toObject();
    return Continuation{continuation.value(QLatin1StringView("params")).toObject(),
                        continuation.value(QLatin1StringView("prepend")).toBool()};
}

QJsonObject SplitAnswer::join(const QJsonObject& sofar, const QJsonObject& next, bool prepend)
{
    QJsonObject joined = sofar;
    for (auto it = next.constBegin(); it != next.constEnd(); ++it) {
        const QJsonValue earlier = joined.value(it.key());
        if (it.value().isArray() && earlier.isArray()) {
            QJsonArray first = prepend ? it.value().toArray() : earlier.toArray();
            const QJsonArray second = prepend ? earlier.toArray() : it.value().toArray();
            for (const auto& item : second) {
                first.append(item);
            }
            joined.insert(it.key(), first);
        } else {
            joined.insert(it.key(), it.value());
        }
    }
    joined.remove(kContinuation);
    return joined;
}

} // namespace im
