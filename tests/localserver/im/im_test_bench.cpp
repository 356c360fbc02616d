#include "im_test_bench.h"

#include "localserver/websocket/web_socket_service.h"

namespace {

QJsonObject withDefaults(QJsonObject settings)
{
    if (!settings.contains(QStringLiteral("im_admin_key"))) {
        settings.insert(QStringLiteral("im_admin_key"), QLatin1String(ImTestBench::kAdminKey));
    }
    return settings;
}

} // namespace

ImTestBench::ImTestBench(const QJsonObject& settings)
    : m_server(withDefaults(settings))
{}

localserver::im::ImAdmin& ImTestBench::admin()
{
    return *m_server.context().services().find<localserver::im::ImAdmin>();
}

QUrl ImTestBench::imUrl()
{
    QUrl url = m_server.baseUrl();
    url.setScheme(QStringLiteral("ws"));
    url.setPath(QLatin1String(localserver::kImWebSocketPath));
    return url;
}

QString ImTestBench::signatureFor(const QString& userId, qint64 ttlSeconds)
{
    return admin().issueUserSig(userId, ttlSeconds).data->userSig;
}

std::unique_ptr<ImTestUser> ImTestBench::user(const QString& userId, const QString& nickName,
                                              const QString& platform)
{
    admin().setProfile(userId, nickName.isEmpty() ? userId.toUpper() : nickName, QString());
    auto user = std::make_unique<ImTestUser>(userId, imUrl());
    if (user->login(signatureFor(userId), platform) != 0) {
        return nullptr;
    }
    return user;
}
