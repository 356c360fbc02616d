#pragma once

#include <QAbstractHttpServer>

namespace localserver {

class RequestDispatcher;

// Qt's HTTP server with every request handed to the dispatcher. QHttpServer's own router answers
// unknown paths and methods with bare statuses; going through one handler keeps the envelope on
// every answer.
class HttpListener : public QAbstractHttpServer {
    Q_OBJECT

public:
    explicit HttpListener(RequestDispatcher& dispatcher, QObject* parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    RequestDispatcher& m_dispatcher;
};

} // namespace localserver
