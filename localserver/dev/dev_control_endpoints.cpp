/*
 * Serves the development routes that reset the data, move the server clock and manage injected
 * faults. Each handler reads its input from the request, acts on the shared ServerContext or the
 * reset callback, and answers with JSON. Both clock routes answer the same state object, so a
 * caller sees the effect of a change at once.
 */
#include "localserver/dev/dev_control_endpoints.h"

#include "localserver/core/iso_time.h"
#include "localserver/core/server_context.h"
#include "localserver/http/api_error.h"
#include "localserver/http/api_router.h"
#include "localserver/http/json_fields.h"

#include <QJsonArray>

namespace localserver {

namespace {

// About a century, or 3,153,600,000 seconds. That exceeds a 32-bit int, hence the LL; times 1000
// it still fits easily in a qint64.
constexpr qint64 kMaxClockShiftSeconds = 100LL * 365 * 24 * 3600;

} // namespace

DevControlEndpoints::DevControlEndpoints(ServerContext& context, ResetData resetData)
    : m_context(context)
    , m_resetData(std::move(resetData))
{}

// The handlers capture `this`, so this object must live as long as the router may call them.
void DevControlEndpoints::registerRoutes(ApiRouter& router)
{
    router.add(HttpMethod::Post, QStringLiteral("/__dev/reset"), [this](const ApiRequest& request) {
        // Seeding is the default: only an explicit "seed": false asks for a reset without it.
        const bool seed =
            JsonFields::optionalBool(request.jsonBody(), QStringLiteral("seed")).value_or(true);
        m_resetData(seed);
        return ApiResponse::ok({{QStringLiteral("seeded"), seed}});
    });
    router.add(HttpMethod::Get, QStringLiteral("/__dev/clock"),
               [this](const ApiRequest&) { return clockState(); });
    router.add(HttpMethod::Post, QStringLiteral("/__dev/clock"),
               [this](const ApiRequest& request) { return changeClock(request); });
    router.add(HttpMethod::Get, QStringLiteral("/__dev/faults"), [this](const ApiRequest&) {
        QJsonArray items;
        for (const Fault& fault : m_context.faults().faults())
            items.append(fault.toJson());
        return ApiResponse::ok({{QStringLiteral("items"), items}});
    });
    router.add(HttpMethod::Post, QStringLiteral("/__dev/faults"),
               [this](const ApiRequest& request) { return addFault(request); });
    router.add(HttpMethod::Delete, QStringLiteral("/__dev/faults"), [this](const ApiRequest&) {
        m_context.faults().clear();
        return ApiResponse::ok();
    });
    router.add(HttpMethod::Delete, QStringLiteral("/__dev/faults/{id}"),
               [this](const ApiRequest& request) { return removeFault(request); });
}

ApiResponse DevControlEndpoints::clockState() const
{
    ServerClock& clock = m_context.clock();
    return ApiResponse::ok({
        {QStringLiteral("now"), toIsoTime(clock.now())},
        {QStringLiteral("offset_ms"), clock.offsetMs()},
        {QStringLiteral("frozen"), clock.isFrozen()},
    });
}

// Each field is optional, and those present are applied in a fixed order: reset, offset,
// frozen_at, freeze, advance. One request can thus combine them: reset, a frozen_at and
// advance_seconds 60 leave the clock frozen one minute after the given instant.
ApiResponse DevControlEndpoints::changeClock(const ApiRequest& request)
{
    const QJsonObject body = request.jsonBody();
    ServerClock& clock = m_context.clock();
    if (JsonFields::optionalBool(body, QStringLiteral("reset")).value_or(false))
        clock.reset();
    // Must come before the freezing steps, since setOffsetMs ends a freeze.
    if (const auto offset = JsonFields::optionalInteger(
            body, QStringLiteral("offset_seconds"), -kMaxClockShiftSeconds, kMaxClockShiftSeconds))
        clock.setOffsetMs(*offset * 1000);
    if (const auto frozenAt = JsonFields::optionalString(body, QStringLiteral("frozen_at"))) {
        const QDateTime at = fromIsoTime(*frozenAt);
        if (!at.isValid())
            throw ApiError::invalidRequest(QStringLiteral("frozen_at must be an ISO-8601 time"));
        clock.freezeAt(at.toMSecsSinceEpoch());
    }
    if (const auto freeze = JsonFields::optionalBool(body, QStringLiteral("freeze"))) {
        // With frozen_at in the same request, false lets time run on from that instant.
        if (*freeze)
            clock.freeze();
        else
            clock.unfreeze();
    }
    // Comes last so that it shifts whatever the earlier steps set, frozen or running.
    if (const auto advance = JsonFields::optionalInteger(
            body, QStringLiteral("advance_seconds"), -kMaxClockShiftSeconds, kMaxClockShiftSeconds))
        clock.advanceMs(*advance * 1000);
    return clockState();
}

ApiResponse DevControlEndpoints::addFault(const ApiRequest& request)
{
    const int id = m_context.faults().add(Fault::fromJson(request.jsonBody()));
    // The id is sent as text, in the form the delete route takes in its path.
    return ApiResponse::ok({{QStringLiteral("id"), QString::number(id)}});
}

ApiResponse DevControlEndpoints::removeFault(const ApiRequest& request)
{
    bool ok = false;
    const int id = request.pathArg(QStringLiteral("id")).toInt(&ok);
    // An id that is not a number gets the same 404 as an unknown one, and remove is not called for
    // it.
    if (!ok || !m_context.faults().remove(id))
        throw ApiError::notFound(QStringLiteral("NOT_FOUND"), QStringLiteral("no such fault"));
    return ApiResponse::ok();
}

} // namespace localserver
