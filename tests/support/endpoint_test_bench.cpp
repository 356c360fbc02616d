/*
 * Drives an in-process local server through its test client for endpoint tests. A sign-in stores
 * its access token under the user id; each request looks its caller up there and passes the token
 * on, or an empty string for an unknown caller. The client is built for one server address, so a
 * restart has to replace it.
 */
#include "support/endpoint_test_bench.h"

#include "localserver/accounts/account_fixture.h"

namespace {

std::unique_ptr<localserver::TestClient> clientOf(const localserver::TestServer& server)
{
    // A server that is not running gives an empty URL, so the client can still be built and the
    // bench asked for the error.
    return std::make_unique<localserver::TestClient>(server.isRunning() ? server.baseUrl() : QUrl(),
                                                     server.devKey());
}

} // namespace

EndpointTestBench::EndpointTestBench(const QJsonObject& settings)
    : m_server(std::make_unique<localserver::TestServer>(settings))
    , m_client(clientOf(*m_server))
{}

bool EndpointTestBench::reset()
{
    // Cleared before the request, so the tokens are gone even when the server refuses.
    m_tokens.clear();
    return m_client->dev("POST", QStringLiteral("/__dev/reset")).isOk();
}

bool EndpointTestBench::restart()
{
    const bool restarted = m_server->restart();
    // Replaced even after a failed restart, so a reference taken from client() earlier dangles;
    // m_tokens keeps its entries.
    m_client = clientOf(*m_server);
    return restarted;
}

QString EndpointTestBench::signIn(const QString& phone, const QString& password)
{
    const account_fixture::Session session = account_fixture::signIn(*m_client, phone, password);
    if (!session.accessToken.isEmpty()) {
        m_tokens.insert(session.userId, session.accessToken);
    }
    return session.accessToken;
}

bool EndpointTestBench::signInDemoUsers()
{
    bool all = true;
    for (const QString& phone :
         {account_fixture::kWangPhone, account_fixture::kAnnaPhone, account_fixture::kEmilyPhone}) {
        // signIn stands left of &&, so one failure does not skip the remaining users.
        all = !signIn(phone).isEmpty() && all;
    }
    return all;
}

localserver::TestResponse EndpointTestBench::get(const QString& caller, const QString& path,
                                                 const QUrlQuery& query)
{
    return m_client->get(path, query, token(caller));
}

localserver::TestResponse EndpointTestBench::post(const QString& caller, const QString& path,
                                                  const QJsonObject& body)
{
    return m_client->post(path, body, token(caller));
}

localserver::TestResponse EndpointTestBench::put(const QString& caller, const QString& path,
                                                 const QJsonObject& body)
{
    return m_client->put(path, body, token(caller));
}

localserver::TestResponse EndpointTestBench::patch(const QString& caller, const QString& path,
                                                   const QJsonObject& body)
{
    return m_client->patch(path, body, token(caller));
}

localserver::TestResponse EndpointTestBench::del(const QString& caller, const QString& path)
{
    return m_client->del(path, token(caller));
}
