#pragma once

#include "im_test_user.h"
#include "localserver/im/im_admin.h"
#include "localserver/testing/test_server.h"

#include <QJsonObject>
#include <QUrl>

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
    std::unique_ptr<ImTestUser> user(const QString& userId, const QString& nickName = {},
                                     const QString& platform = QStringLiteral("desktop"));
    QString signatureFor(const QString& userId, qint64 ttlSeconds = 0);

private:
    localserver::TestServer m_server;
};
