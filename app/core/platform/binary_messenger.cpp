/*
 * Holds one handler per channel name and passes messages and replies on through zero-delay timers,
 * so neither side runs inside the other's call. The handler is looked up when the timer fires, so
 * one installed after `send` still gets the message.
 */
#include "core/platform/binary_messenger.h"

#include <QPointer>
#include <QTimer>

BinaryMessenger::BinaryMessenger(QObject* parent)
    : QObject(parent)
{}

void BinaryMessenger::send(const QString& channel, const QByteArray& message, Reply onReply)
{
    QTimer::singleShot(0, this, [this, channel, message, onReply = std::move(onReply)]() {
        // The handler may answer later, after this messenger is gone; the answer is then dropped.
        QPointer<BinaryMessenger> self(this);
        Reply deliver = [self, onReply](const QByteArray& reply) {
            if (!self || !onReply) {
                return;
            }
            QTimer::singleShot(0, self, [onReply, reply]() { onReply(reply); });
        };
        const auto it = m_handlers.constFind(channel);
        if (it == m_handlers.constEnd()) {
            deliver({});
            return;
        }
        // Copied out of the hash, so a handler that replaces or removes its own channel while
        // running is not destroyed mid-call.
        const Handler handler = it.value();
        handler(message, std::move(deliver));
    });
}

void BinaryMessenger::setMessageHandler(const QString& channel, Handler handler)
{
    if (handler) {
        m_handlers.insert(channel, std::move(handler));
    } else {
        m_handlers.remove(channel);
    }
}

bool BinaryMessenger::hasHandler(const QString& channel) const
{
    return m_handlers.contains(channel);
}
