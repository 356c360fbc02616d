/*
 * Keeps a list of faults, converts them to and from JSON, and picks the one to play on a request.
 * fromJson fills in defaults and rejects faults that would do nothing; add then gives the id, and
 * take uses up the count. Ids keep rising, even after remove or clear, so an old id never reaches
 * a newer fault.
 */
#include "localserver/http/fault_injector.h"

#include "localserver/http/api_error.h"
#include "localserver/http/json_fields.h"

namespace localserver {

QJsonObject Fault::toJson() const
{
    return {
        {QStringLiteral("id"), QString::number(id)},
        {QStringLiteral("method"), method},
        {QStringLiteral("path"), path},
        {QStringLiteral("status"), status},
        {QStringLiteral("code"), code},
        {QStringLiteral("message"), message},
        {QStringLiteral("delay_ms"), delayMs},
        {QStringLiteral("count"), remaining},
    };
}

Fault Fault::fromJson(const QJsonObject& json)
{
    Fault fault;
    fault.method = JsonFields::optionalString(json, QStringLiteral("method"))
                       .value_or(QStringLiteral("*"))
                       .trimmed()
                       .toUpper();
    fault.path = JsonFields::requiredString(json, QStringLiteral("path")).trimmed();
    if (!fault.path.startsWith(QLatin1Char('/')))
        throw ApiError::invalidRequest(QStringLiteral("path must start with /"));
    fault.status =
        int(JsonFields::optionalInteger(json, QStringLiteral("status"), 100, 599).value_or(0));
    fault.code = JsonFields::optionalString(json, QStringLiteral("code")).value_or(QString());
    fault.message = JsonFields::optionalString(json, QStringLiteral("message")).value_or(QString());
    fault.delayMs =
        int(JsonFields::optionalInteger(json, QStringLiteral("delay_ms"), 0, 600000).value_or(0));
    fault.remaining =
        int(JsonFields::optionalInteger(json, QStringLiteral("count"), -1, 1000000).value_or(1));
    // take only counts down from above 0, so a fault stored with 0 would never be removed by use.
    if (fault.remaining == 0)
        throw ApiError::invalidRequest(QStringLiteral("count must be -1 or above 0"));
    // Status and code complete each other: a code alone gets status 500, a status of 404 alone
    // gets INTERNAL_ERROR. With only a delay both stay unset, so answers() remains false.
    if (fault.answers()) {
        if (fault.status == 0)
            fault.status = 500;
        if (fault.code.isEmpty())
            fault.code = QStringLiteral("INTERNAL_ERROR");
        if (fault.message.isEmpty())
            fault.message = QStringLiteral("injected fault");
    } else if (fault.delayMs == 0) {
        throw ApiError::invalidRequest(QStringLiteral("a fault needs a status, a code or a delay"));
    }
    return fault;
}

int FaultInjector::add(Fault fault)
{
    fault.id = m_nextId++;
    m_faults.append(fault);
    return fault.id;
}

bool FaultInjector::remove(int id)
{
    return m_faults.removeIf([id](const Fault& fault) { return fault.id == id; }) > 0;
}

void FaultInjector::clear()
{
    m_faults.clear();
}

// List order decides: an earlier fault hides later ones that also fit until it is used up. Methods
// are compared exactly, in the upper case that fromJson stores.
std::optional<Fault> FaultInjector::take(const QString& method, const QString& routePattern,
                                         const QString& path)
{
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        Fault& fault = m_faults[i];
        if (fault.method != QLatin1String("*") && fault.method != method)
            continue;
        if (fault.path != routePattern && fault.path != path)
            continue;
        // Copied first, because removeAt would leave the reference dangling. The copy shows the
        // count before this use: a fault with 2 is returned with 2, then with 1 and removed.
        const Fault taken = fault;
        if (fault.remaining > 0 && --fault.remaining == 0)
            m_faults.removeAt(i);
        return taken;
    }
    return std::nullopt;
}

} // namespace localserver
