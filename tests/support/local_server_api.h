#pragma once

#include "app/core/network/api_base_url.h"
#include "core/network/app_api_client.h"
#include "core/storage/token_storage.h"
#include "localserver/accounts/account_fixture.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"
#include "support/in_memory_secure_store.h"
#include "support/temp_preference_store.h"

#include <QJsonObject>

#include <memory>

// The backend client as the program makes it (preferences in a temporary store, tokens in an
// in-memory secure store) against a real local server of its own, with the server's development
// client for arranging what a test needs. Tests that include it link varmesh_localserver.
class LocalServerApi {
    // Made first: the development client takes its address.
    std::unique_ptr<localserver::TestServer> m_server;

public:
    static constexpr const char* kPassword = "Varmesh123";

    explicit LocalServerApi(const QJsonObject& settings = {})
        : m_server(std::make_unique<localserver::TestServer>(settings))
        , client(m_server->baseUrl(), m_server->devKey())
    {
        useApiBaseUrl(m_server->baseUrl().toString());
    }

    // False (see errorString) when the server did not start.
    bool isReady() const { return m_server && m_server->isRunning(); }
    QString errorString() const { return m_server ? m_server->errorString() : QString(); }
    localserver::TestServer& server() { return *m_server; }
    QString baseUrl() const { return m_server->baseUrl().toString(); }
    // From here on every request of the client goes unanswered.
    void stopServer() { m_server.reset(); }

    // The access token of the demo user of `phone` signed in with the demo password; empty when
    // the sign-in failed. The client does not use it until `useToken`.
    QString signInToken(const QString& phone)
    {
        return account_fixture::signIn(client, phone, QLatin1String(kPassword)).accessToken;
    }
    // Signs the demo user of `phone` in and has the client send its token from now on.
    void signIn(const QString& phone) { useToken(signInToken(phone)); }
    // An empty token leaves the client signed out.
    void useToken(const QString& token)
    {
        secureStore.setEntry(QStringLiteral("access_token"), token);
    }

    localserver::TestClient client;
    TempPreferenceStore preferences;
    InMemorySecureStore secureStore;
    TokenStorage tokens{secureStore};
    AppApiClient api{preferences.store(), nullptr};
};
