#pragma once

#include "localserver/http/api_request.h"
#include "localserver/http/api_response.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>

namespace localserver {

class ApiRouter;
class ServerContext;

// The one handler of every HTTP request. It routes, guards the development surface, plays injected
// faults, runs the handler and writes the answer, so that every answer keeps the same rules: an
// envelope for every failure (unknown path 404, wrong method 405, bad JSON 400, a handler's
// ApiError, anything else thrown 500 INTERNAL_ERROR), UTF-8 JSON, the request's X-Request-ID
// echoed, and one masked log line.
class RequestDispatcher : public QObject {
    Q_OBJECT

public:
    RequestDispatcher(ServerContext& context, const ApiRouter& router, QObject* parent = nullptr);

    void dispatch(ApiRequest request, QTcpSocket* socket);

private:
    QCoro::Task<> run(ApiRequest request, QPointer<QTcpSocket> socket);
    std::optional<ApiResponse> guardDevSurface(const ApiRequest& request) const;
    void send(const ApiRequest& request, QTcpSocket* socket, const ApiResponse& response,
              qint64 startedMs);
    void logExchange(const ApiRequest& request, int status, const QByteArray& responseBody,
                     qint64 startedMs) const;

    ServerContext& m_context;
    const ApiRouter& m_router;
};

} // namespace localserver
