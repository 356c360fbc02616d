#pragma once

#include "localserver/core/local_server.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace localserver {

// An in-process server for integration tests: every area of the build, a fresh temporary data
// directory, development mode on with a known key, a free loopback port, and captcha results
// checked for their form only (unless `settings` sets "captcha_check" to "pass"), and the demo
// users without their demo conversations (unless "demo_conversations" is true). `settings` adds or
// overrides settings (for example {"access_token_ttl_seconds": 2}). Tests check isRunning()
// (errorString() says why not).
class TestServer {
public:
    static constexpr const char* kDevKey = "test-dev-key";

    explicit TestServer(const QJsonObject& settings = {});
    ~TestServer();

    bool isRunning() const { return m_server && m_server->isRunning(); }
    QString errorString() const { return m_error; }

    LocalServer& server() { return *m_server; }
    ServerContext& context() { return m_server->context(); }
    ServerClock& clock() { return context().clock(); }
    QString dataDir() const { return m_dir.path(); }
    QUrl baseUrl() const { return m_server->baseUrl(); }
    // The base URL joined with "/api/app/v1" and `path`.
    QUrl apiUrl(const QString& path) const;
    QByteArray devKey() const { return kDevKey; }

    // Stops the server and starts a new one on the same data directory (a new port), as after a
    // restart of the program.
    bool restart();

private:
    bool launch();

    QTemporaryDir m_dir;
    QJsonObject m_settings;
    std::unique_ptr<LocalServer> m_server;
    QString m_error;
};

} // namespace localserver
