#include "features/im/providers/im_connection_session_link.h"

#include "features/im/providers/im_connection_notifier.h"

ImConnectionSessionLink::ImConnectionSessionLink(ImConnectionNotifier& connection)
    : m_connection(&connection)
{}

QCoro::Task<void> ImConnectionSessionLink::connectIm()
{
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

QCoro::Task<void> ImConnectionSessionLink::syncSelfProfile(QString nickName, QString faceUrl)
{
    if (m_connection) {
        co_await m_connection->syncSelfProfile(std::move(nickName), std::move(faceUrl));
    }
}
