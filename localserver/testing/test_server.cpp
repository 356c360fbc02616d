#include "localserver/testing/test_server.h"

#include "localserver/core/localserver_areas.h"

namespace localserver {

TestServer::TestServer(const QJsonObject& settings)
    : m_settings(settings)
{
    m_settings.insert(QStringLiteral("port"), 0);
    m_settings.insert(QStringLiteral("dev"), true);
    m_settings.insert(QStringLiteral("dev_key"), QLatin1String(kDevKey));
    if (!m_settings.contains(QStringLiteral("password_iterations")))
        m_settings.insert(QStringLiteral("password_iterations"), 1000);
    // Tests send made-up captcha fields; a test of the real pass check asks for "pass".
    // Tests count the demo users' conversations from an empty inbox unless they ask for the
    // demo ones.
    if (!m_settings.contains(QStringLiteral("demo_conversations")))
        m_settings.insert(QStringLiteral("demo_conversations"), false);
    if (!m_settings.contains(QStringLiteral("captcha_check")))
        m_settings.insert(QStringLiteral("captcha_check"), QStringLiteral("format"));
    launch();
}

TestServer::~TestServer() = default;

QUrl TestServer::apiUrl(const QString& path) const
{
    QUrl url = baseUrl();
    url.setPath(QLatin1String(ApiRouter::kApiPrefix) + path);
    return url;
}

bool TestServer::restart()
{
    m_server.reset();
    return launch();
}

bool TestServer::launch()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("cannot create a temporary directory");
        return false;
    }
    std::optional<ServerSettings> settings =
        ServerSettings::forDataDir(m_dir.path(), m_settings, &m_error);
    if (!settings)
        return false;
    m_server = std::make_unique<LocalServer>(*settings);
    addStandardAreas(*m_server);
    return m_server->start(&m_error);
}

} // namespace localserver
