#pragma once

#include "im/ws_im_sdk.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"

#include <QString>
#include <QStringList>

#include <memory>

// A demo user as the desktop signs one in: a session over HTTP, then the IM service through the
// SDK with the signature the backend issues; able to send texts and make groups for real.
class ImChatUser {
public:
    // Null when a step fails (the reason is logged).
    static std::unique_ptr<ImChatUser>
    signIn(localserver::TestServer& server, localserver::TestClient& client, const QString& phone);
    ~ImChatUser();

    QString id() const { return m_userId; }
    QString token() const { return m_token; }

    // The new message's msgID, or empty when the send failed.
    QString sendText(const QString& toUser, const QString& text);
    QString sendGroupText(const QString& groupId, const QString& text);
    // The new group's id, or empty.
    QString createGroup(const QString& name, const QStringList& members);

private:
    ImChatUser(QString userId, QString token);
    QString send(const QString& toUser, const QString& groupId, const QString& text);

    QString m_userId;
    QString m_token;
    im::WsImSdk m_sdk;
};
