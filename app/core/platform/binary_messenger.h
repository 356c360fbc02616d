#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

// Named channels between the host and the application logic. A message is delivered to the
// channel's handler on a later turn of the event loop, never inside `send`; the reply comes
// back the same way. A channel without a handler answers with an empty message.
class BinaryMessenger final : public QObject {
    Q_OBJECT

public:
    using Reply = std::function<void(const QByteArray& reply)>;
    using Handler = std::function<void(const QByteArray& message, Reply reply)>;

    explicit BinaryMessenger(QObject* parent = nullptr);

    void send(const QString& channel, const QByteArray& message, Reply onReply = {});
    // An empty handler removes the channel's handler.
    void setMessageHandler(const QString& channel, Handler handler);
    bool hasHandler(const QString& channel) const;

private:
    QHash<QString, Handler> m_handlers;
};
