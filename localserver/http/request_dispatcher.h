#pragma once

#include "localserver/http/api_request.h"
#include "localserver/http/api_response.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>

namespace localserver {

class ApiRouter;
class HttpConnection;
class ServerContext;

// The one handler of every HTTP request. It routes, guards the development surface, plays injected
// faults, runs the handler and writes the answer, so that every answer keeps the same rules: an
// envelope for every failure (unknown path 404, wrong method 405, bad JSON 400, a handler's
// ApiError, anything else thrown 500 INTERNAL_ERROR), UTF-8 JSON, the request's X-Request-ID
// echoed, and one masked log line.
class RequestDispatcher : public QObject {
    Q_OBJECT

public:
    // What may be read of a request once its head has arrived.
    struct Admission {
        // The body is read up to this many bytes; below zero it is not read at all, because the
        // answer does not depend on it (an unknown path, a refused development call).
        qint64 maxBodyBytes = -1;
        // An answer given before the body is read (the route refused the head).
        std::optional<ApiResponse> refusal;
    };

    RequestDispatcher(ServerContext& context, const ApiRouter& router, QObject* parent = nullptr);

    Admission admit(const ApiRequest& head) const;
    // Runs the request and answers it on the connection, then tells the connection its exchange
    // is over (HttpConnection::answerFinished).
    void dispatch(ApiRequest request, HttpConnection* connection);
    // Answers a request that will not run (refused at its head, or its body too large) and ends
    // its connection: the rest of what the client sends is never read.
    void refuse(const ApiRequest& request, HttpConnection* connection, const ApiResponse& response);

private:
    QCoro::Task<> run(ApiRequest request, QPointer<HttpConnection> connection);
    std::optional<ApiResponse> guardDevSurface(const ApiRequest& request) const;
    void send(const ApiRequest& request, QTcpSocket* socket, const ApiResponse& response,
              qint64 startedMs);
    void logExchange(const ApiRequest& request, int status, const QByteArray& responseBody,
                     qint64 startedMs) const;

    ServerContext& m_context;
    const ApiRouter& m_router;
};

} // namespace localserver
