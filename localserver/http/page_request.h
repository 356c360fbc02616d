#pragma once

#include <QJsonArray>
#include <QJsonObject>

namespace localserver {

class ApiRequest;

// Offset paging of lists: `limit` and `offset` from the query, `limit` capped at 100. A value that
// is not a whole number, a negative offset or a limit below 1 answers INVALID_REQUEST.
struct PageRequest {
    static constexpr int kMaxLimit = 100;

    int limit = kMaxLimit;
    int offset = 0;

    static PageRequest fromQuery(const ApiRequest& request, int defaultLimit = kMaxLimit);
    // The list answer: {"items": [...], "total": n}.
    static QJsonObject page(const QJsonArray& items, qint64 total);
};

} // namespace localserver
