#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QWebSocket>

// A bare WebSocket to the IM service, for frames no SDK would send.
class RawImClient : public QObject {
    Q_OBJECT

public:
    explicit RawImClient(QObject* parent = nullptr);

    bool open(const QUrl& url);
    bool isConnected() const;
    void sendText(const QString& text);
    void sendBinary(const QByteArray& bytes);
    // Sends a request and answers its response frame (an empty object when none came).
    QJsonObject request(const QString& op, const QJsonObject& params = {}, int timeoutMs = 5000);
    // The next response frame, whatever its id.
    QJsonObject nextResponse(int timeoutMs = 5000);
    QList<QJsonObject> events() const;

private:
    QWebSocket m_socket;
    QList<QJsonObject> m_frames;
    qint64 m_nextId = 1;
};
