/*
 * Starts a local server with its IM service and hands out SDK clients already logged in to it.
 * user() and userVia() first set the profile through admin(), then build the client, and both
 * finish in loggedIn(), which obtains a signature and logs in.
 */
#include "im_test_bench.h"

namespace {

QJsonObject withDefaults(QJsonObject settings)
{
    // A key given by the test wins; the default only fills the gap.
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
    // Dereferenced unchecked, so the server must have registered the service.
    return *m_server.context().services().find<localserver::im::ImAdmin>();
}

QUrl ImTestBench::imUrl()
{
    return SignedInImUser::serviceUrlOf(m_server.baseUrl());
}

QString ImTestBench::signatureFor(const QString& userId, qint64 ttlSeconds)
{
    return admin().issueUserSig(userId, ttlSeconds).data->userSig;
}

std::unique_ptr<SignedInImUser> ImTestBench::user(const QString& userId, const QString& nickName,
                                                  const QString& platform)
{
    // Without a nickname, "alice" becomes "ALICE".
    admin().setProfile(userId, nickName.isEmpty() ? userId.toUpper() : nickName, QString());
    auto user = std::make_unique<SignedInImUser>(userId, imUrl());
    user->options.platform = platform;
    return loggedIn(std::move(user), 0);
}

std::unique_ptr<SignedInImUser>
ImTestBench::userVia(const QUrl& url, const QString& userId,
                     const std::function<void(im::InitOptions&)>& adjust, qint64 signatureTtl)
{
    admin().setProfile(userId, userId.toUpper(), QString());
    auto user = std::make_unique<SignedInImUser>(userId, url);
    if (adjust) {
        // Runs before the login, which takes the platform from these options.
        adjust(user->options);
    }
    return loggedIn(std::move(user), signatureTtl);
}

std::unique_ptr<SignedInImUser> ImTestBench::loggedIn(std::unique_ptr<SignedInImUser> user,
                                                      qint64 signatureTtl)
{
    if (user->login(signatureFor(user->id(), signatureTtl), user->options.platform) != 0) {
        // The client is destroyed here, so callers must check for null.
        return nullptr;
    }
    return user;
}
