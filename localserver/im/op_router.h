#pragma once

#include "im/im_result.h"
#include "im/json_reader.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <functional>

namespace localserver::im {

class ImSession;

using OpResult = ::im::ImResult<QJsonObject>;

// The operations a session may call, by name, and who may call them.
class OpRouter {
public:
    enum class Access { Anyone, User, Admin };
    using Handler = std::function<OpResult(ImSession&, ::im::JsonReader&)>;

    void add(const QString& op, Access access, Handler handler);
    // Unknown operations and calls the session may not make get their codes here.
    OpResult call(ImSession& session, const QString& op, const QJsonObject& params) const;

    static OpResult ok(QJsonObject data = {}) { return OpResult::success(std::move(data)); }
    static OpResult fail(int code, const QString& desc) { return OpResult::failure(code, desc); }
    // 90003 naming the first parameter that was of the wrong type.
    static OpResult invalid(const ::im::JsonReader& params);

private:
    struct Entry {
        Access access;
        Handler handler;
    };
    QHash<QString, Entry> m_ops;
};

} // namespace localserver::im
