#pragma once

#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QUrlQuery>

#include <memory>

// An in-process local server, its development client, and the sessions of the users a test
// signed in: a request names its caller by user id and carries that caller's access token (none
// for a caller who is not signed in).
class EndpointTestBench {
public:
    explicit EndpointTestBench(const QJsonObject& settings = {});

    // False (see errorString) when the server did not start.
    bool isRunning() const { return m_server->isRunning(); }
    QString errorString() const { return m_server->errorString(); }
    localserver::TestServer& server() { return *m_server; }
    localserver::TestClient& client() { return *m_client; }

    // The server's data back to the demo users alone, every session forgotten; false when the
    // development surface refused.
    bool reset();
    // The server stopped and started again on its data (a new port), with a new client for it.
    bool restart();

    // Signs the user of `phone` in with `password` and keeps the session under the user's id;
    // the access token, empty when the sign-in failed.
    QString signIn(const QString& phone, const QString& password = QStringLiteral("Varmesh123"));
    // Wang, Anna and Emily signed in; false when any sign-in failed.
    bool signInDemoUsers();
    QString token(const QString& userId) const { return m_tokens.value(userId); }

    localserver::TestResponse get(const QString& caller, const QString& path,
                                  const QUrlQuery& query = {});
    localserver::TestResponse post(const QString& caller, const QString& path,
                                   const QJsonObject& body = {});
    localserver::TestResponse put(const QString& caller, const QString& path,
                                  const QJsonObject& body = {});
    localserver::TestResponse patch(const QString& caller, const QString& path,
                                    const QJsonObject& body = {});
    localserver::TestResponse del(const QString& caller, const QString& path);

private:
    std::unique_ptr<localserver::TestServer> m_server;
    std::unique_ptr<localserver::TestClient> m_client;
    QHash<QString, QString> m_tokens;
};
