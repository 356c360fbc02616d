/*
 * Looks up an operation by name, checks that the session may call it, runs its handler on the JSON
 * parameters and answers the result. An unknown name or a refused session comes back as a failure
 * before a handler runs.
 */
#include "localserver/im/op_router.h"

#include "im/im_codes.h"
#include "localserver/im/im_session.h"

namespace localserver::im {

namespace code = ::im::code;

void OpRouter::add(const QString& op, Access access, Handler handler)
{
    m_ops.insert(op, {access, std::move(handler)});
}

OpResult OpRouter::invalid(const ::im::JsonReader& params)
{
    return fail(code::kInvalidParameter, QStringLiteral("invalid parameter: ") + params.error());
}

OpResult OpRouter::call(ImSession& session, const QString& op, const QJsonObject& params) const
{
    const auto it = m_ops.constFind(op);
    if (it == m_ops.constEnd()) {
        return fail(code::kInvalidParameter, QStringLiteral("unknown operation \"%1\"").arg(op));
    }
    switch (it->access) {
    case Access::Anyone:
        break;
    case Access::User:
        if (session.userId().isEmpty()) {
            return fail(code::kNotLoggedIn, QStringLiteral("log in first"));
        }
        break;
    case Access::Admin:
        if (!session.isAdmin()) {
            return fail(code::kNotLoggedIn, QStringLiteral("administrator login required"));
        }
        break;
    }
    ::im::JsonReader reader(params);
    OpResult result = it->handler(session, reader);
    // A success becomes an error when a parameter had the wrong type, while the handler's own
    // failure is kept. The handler has already run here, so one that changes data must test
    // failed() before it acts.
    if (result.ok() && reader.failed()) {
        return invalid(reader);
    }
    return result;
}

} // namespace localserver::im
