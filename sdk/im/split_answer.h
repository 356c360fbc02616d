#pragma once

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace im {

// An answer the service cut into parts to keep every frame within the frame limit. A part that
// is not the last holds {"continuation": {"params": {...}, "prepend": bool}}: the same operation
// with those params brings the next part, whose lists go after the lists so far (or before
// them with "prepend"). The caller sees one answer, as if it had come in one frame.
class SplitAnswer {
public:
    struct Continuation {
        QJsonObject params;
        bool prepend = false;
    };

    // The continuation of a part; none for a whole answer (or a last part).
    static std::optional<Continuation> continuationOf(const QJsonValue& data);
    // `sofar` joined with the next part: a list present in both is joined, any other key takes
    // the next part's value. The result carries no continuation.
    static QJsonObject join(const QJsonObject& sofar, const QJsonObject& next, bool prepend);
};

} // namespace im
