#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QtGlobal>

namespace localserver::im {

// The room one answer frame has for its list of records. Records are measured as they will be
// written, and the list stops at the first one that would push the frame past the protocol's
// limit; the caller then tells the client where to go on.
class AnswerBudget {
public:
    // Room for the envelope and the small fields around a list (codes, cursors, counts).
    static constexpr qint64 kEnvelopeBytes = 4 * 1024;

    // `reserved`: what the answer needs besides the list and its envelope.
    explicit AnswerBudget(qint64 reserved = 0);

    // Counts `record` in when it still fits and answers whether it did. Once a record has not
    // fit, none does any more: a list is never continued out of order.
    bool take(const QJsonObject& record);
    // The same, appending the record to `list` when it fits.
    bool append(QJsonArray& list, const QJsonObject& record);
    bool exhausted() const { return m_exhausted; }

    static qint64 sizeOf(const QJsonObject& value);
    static qint64 sizeOf(const QJsonArray& value);

private:
    qint64 m_left;
    bool m_exhausted = false;
};

} // namespace localserver::im
