#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringView>

// Secrets in request and response bodies never reach the log: members with a masked key (in any
// letter case) are replaced by a mask, at any depth of objects and lists. A body is shown only
// up to a length, so a huge answer cannot flood the log.
namespace api_log_masking {

bool isMaskedKey(QStringView key);

// The value with every masked member replaced by maskValue of it.
QJsonValue sanitizeForLog(const QJsonValue& value);

// "***" for an absent or short value; a long one keeps its first and last 4 characters around
// "...". The text form of numbers and nested values is masked the same way.
QString maskValue(const QJsonValue& value);

// The text as it is when it has at most `maxLength` UTF-16 code units, else its first
// `maxLength` followed by "...(truncated <length> chars)". A body is masked before it is cut.
QString cutForLog(const QString& text, qsizetype maxLength = 2000);

} // namespace api_log_masking
