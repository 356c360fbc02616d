/*
 * Forwards the session's requests to the connection holder. The holder is watched through a
 * QPointer, so once it is destroyed each call completes at once without doing anything.
 */
#include "features/im/providers/im_connection_session_link.h"

#include "features/im/providers/im_connection_notifier.h"

ImConnectionSessionLink::ImConnectionSessionLink(ImConnectionNotifier& connection)
    : m_connection(&connection)
{}

QCoro::Task<void> ImConnectionSessionLink::connectIm()
{
    // Passing false leaves a connection that already stands untouched.
    if (m_connection) {
        co_await m_connection->connect(false);
    }
}

QCoro::Task<void> ImConnectionSessionLink::disconnectIm()
{
    if (m_connection) {
        co_await m_connection->disconnect();
    }
}

// Both texts count as given, even when empty: the holder then does not replace them with the
// signed-in user's values.
QCoro::Task<void> ImConnectionSessionLink::syncSelfProfile(QString nickName, QString faceUrl)
{
    if (m_connection) {
        // GCC 12 destroys temporaries of a co_await expression twice: the task is made first.
        const std::optional<QString> name = nickName;
        const std::optional<QString> avatar = faceUrl;
        QCoro::Task<void> synced = m_connection->syncSelfProfile(name, avatar);
        co_await std::move(synced);
    }
}
