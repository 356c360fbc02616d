/*
 * Keeps a byte count of what one answer frame can still hold, charging each accepted record its
 * compact JSON size until one does not fit.
 */
#include "localserver/im/answer_budget.h"

#include "im/frame_limits.h"

#include <QJsonDocument>

namespace localserver::im {

AnswerBudget::AnswerBudget(qint64 reserved)
    : m_left(::im::kMaxFrameBytes - kEnvelopeBytes - reserved)
{}

bool AnswerBudget::take(const QJsonObject& record)
{
    if (m_exhausted) {
        return false;
    }
    // One more byte for the comma between records.
    const qint64 size = sizeOf(record) + 1;
    // A record that uses up the room exactly still fits: with 100 bytes left, 99 bytes and a comma
    // pass, 100 bytes do not.
    if (size > m_left) {
        m_exhausted = true;
        return false;
    }
    m_left -= size;
    return true;
}

bool AnswerBudget::append(QJsonArray& list, const QJsonObject& record)
{
    if (!take(record)) {
        return false;
    }
    list.append(record);
    return true;
}

qint64 AnswerBudget::sizeOf(const QJsonObject& value)
{
    return QJsonDocument(value).toJson(QJsonDocument::Compact).size();
}

qint64 AnswerBudget::sizeOf(const QJsonArray& value)
{
    return QJsonDocument(value).toJson(QJsonDocument::Compact).size();
}

} // namespace localserver::im
