#pragma once

#include "localserver/im/im_admin.h"
#include "localserver/testing/test_server.h"
#include "support/signed_in_im_user.h"

#include <QJsonObject>
#include <QUrl>

#include <functional>
#include <memory>

// An in-process local server with its IM service, and real SDK clients logged in to it.
class ImTestBench {
public:
    static constexpr const char* kAdminKey = "test-im-admin-key";

    explicit ImTestBench(const QJsonObject& settings = {});

    bool isRunning() const { return m_server.isRunning(); }
    QString errorString() const { return m_server.errorString(); }
    localserver::TestServer& server() { return m_server; }
    localserver::im::ImAdmin& admin();
    QUrl imUrl();

    // The account (with `nickName`) and a client logged in on `platform`; null when the login
    // failed.
    std::unique_ptr<SignedInImUser> user(const QString& userId, const QString& nickName = {},
                                         const QString& platform = QStringLiteral("desktop"));
    // The account and a client logged in through `url` (a proxy or relay in front of the
    // service), its options changed by `adjust` first, with a signature of `signatureTtl` seconds
    // (0: the service's default); null when the login failed.
    std::unique_ptr<SignedInImUser>
    userVia(const QUrl& url, const QString& userId,
            const std::function<void(im::InitOptions&)>& adjust = {}, qint64 signatureTtl = 0);
    QString signatureFor(const QString& userId, qint64 ttlSeconds = 0);

private:
    std::unique_ptr<SignedInImUser> loggedIn(std::unique_ptr<SignedInImUser> user,
                                             qint64 signatureTtl);

    localserver::TestServer m_server;
};
