#include "localserver/http/http_listener.h"

#include "localserver/http/api_request.h"
#include "localserver/http/request_dispatcher.h"

#include <QTcpSocket>

namespace localserver {

HttpListener::HttpListener(RequestDispatcher& dispatcher, QObject* parent)
    : QAbstractHttpServer(parent)
    , m_dispatcher(dispatcher)
{}

bool HttpListener::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // Answers and events are small writes that must leave at once, not wait for the peer's
    // acknowledgement of the previous one.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Qt 6.4 offers a WebSocket upgrade here too before it hands the connection to the
    // WebSocket gateway; an answer written now would break the handshake.
    if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
        return true;
    m_dispatcher.dispatch(ApiRequest::fromHttp(request), socket);
    return true;
}

void HttpListener::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // Not reached: handleRequest takes every request.
    m_dispatcher.dispatch(ApiRequest::fromHttp(request), socket);
}

} // namespace localserver
