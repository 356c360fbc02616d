/*
 * Turns the paging values of a query into a bounded limit and offset, and wraps a list for the
 * answer. Malformed or too small numbers throw, while too large ones are lowered.
 */
#include "localserver/http/page_request.h"

#include "localserver/http/api_error.h"
#include "localserver/http/api_request.h"

#include <algorithm>
#include <limits>

namespace localserver {

namespace {

int readNumber(const ApiRequest& request, const QString& key, int fallback, int minimum)
{
    if (!request.hasQueryValue(key))
        return fallback;
    bool ok = false;
    const qint64 value = request.queryValue(key).trimmed().toLongLong(&ok);
    if (!ok || value < minimum)
        throw ApiError::invalidRequest(
            QStringLiteral("%1 must be a whole number from %2 on").arg(key).arg(minimum));
    // Parsing in 64 bits lets 3000000000 become 2147483647 instead of failing or wrapping. A
    // number beyond 64 bits fails the parse and is refused above.
    return int(std::min<qint64>(value, std::numeric_limits<int>::max()));
}

} // namespace

PageRequest PageRequest::fromQuery(const ApiRequest& request, int defaultLimit)
{
    PageRequest page;
    // The cap also applies to defaultLimit; limit=500 gives 100.
    page.limit = std::min(readNumber(request, QStringLiteral("limit"), defaultLimit, 1), kMaxLimit);
    page.offset = readNumber(request, QStringLiteral("offset"), 0, 0);
    return page;
}

QJsonObject PageRequest::page(const QJsonArray& items, qint64 total)
{
    return {{QStringLiteral("items"), items}, {QStringLiteral("total"), total}};
}

} // namespace localserver
