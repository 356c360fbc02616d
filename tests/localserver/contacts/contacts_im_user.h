#pragma once

#include "im/listeners.h"
#include "im/ws_im_sdk.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// A demo user signed in as the desktop does (password over HTTP, then the IM service with the
// signature the backend issues), keeping every new message and friend change its SDK is told of.
class ContactsImUser : public QObject, public im::MessageListener, public im::FriendshipListener {
    Q_OBJECT

public:
    // Null when a step fails (the reason is logged).
    static std::unique_ptr<ContactsImUser>
    signIn(localserver::TestServer& server, localserver::TestClient& client, const QString& phone);
    ~ContactsImUser() override;

    QString id() const { return m_userId; }
    QString token() const { return m_token; }
    im::WsImSdk& sdk() { return m_sdk; }

    // The send's result: the stored record, or the refusal's code.
    im::ImResult<im::MessageRecord> send(const QString& toUser, const im::MessageRecord& message);
    im::ImResult<im::MessageRecord> sendText(const QString& toUser, const QString& text);
    // The one-to-one history with `peer`, oldest first.
    QList<im::MessageRecord> history(const QString& peer);

    // Runs the event loop until a received message satisfies `match`; that message, or none.
    std::optional<im::MessageRecord>
    waitForMessage(const std::function<bool(const im::MessageRecord&)>& match);
    // Runs the event loop until a friend change for `friendId` arrived; its record, or none.
    std::optional<im::FriendRecord> waitForFriendChange(const QString& friendId);

    QList<im::MessageRecord> received;
    QList<im::FriendRecord> friendChanges;

    void onNewMessage(const im::MessageRecord& message) override;
    void onFriendInfoChanged(const QList<im::FriendRecord>& friends) override;

private:
    ContactsImUser(QString userId, QString token);

    QString m_userId;
    QString m_token;
    im::WsImSdk m_sdk;
};
