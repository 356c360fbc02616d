#pragma once

#include "app/features/auth/auth_test_app.h"
#include "localserver/accounts/user_store.h"
#include "localserver/contacts/contacts_store.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"
#include "support/signed_in_im_user.h"
#include "support/wait_for_task.h"

#include <memory>

// The application's state container signed in to the real local server as a demo user, with the
// server's own client for the other side of each exchange.
struct ContactsTestEnv {
    static constexpr const char* kWangPhone = "+8613800138001";
    static constexpr const char* kAnnaPhone = "+79161234567";
    static constexpr const char* kEmilyPhone = "+12025550123";
    static constexpr const char* kWangId = "u1000001";
    static constexpr const char* kAnnaId = "u1000002";
    static constexpr const char* kEmilyId = "u1000003";

    localserver::TestServer server;
    localserver::TestClient client{server.baseUrl(), server.devKey()};
    std::unique_ptr<AuthTestApp> app;

    // Starts the application against the server and signs `phone` in; false when a step failed.
    bool signIn(const QString& phone)
    {
        if (!server.isRunning()) {
            return false;
        }
        app = std::make_unique<AuthTestApp>(server.baseUrl().toString());
        if (!app->settle()) {
            return false;
        }
        waitForTask(app->auth().loginWithPassword(phone, QStringLiteral("Varmesh123")));
        return app->status() == AuthStatus::authenticated;
    }

    // Another client of the same user or of another one, with the IM service.
    std::unique_ptr<SignedInImUser> imUser(const QString& phone)
    {
        return SignedInImUser::signIn(server, client, phone);
    }

    // `count` new users, friends of `owner`, named "Friend 000" and on.
    void addFriends(const QString& owner, int count)
    {
        auto& users = *server.context().services().find<localserver::UserStore>();
        localserver::ContactsStore store(server.context().database());
        for (int i = 0; i < count; ++i) {
            localserver::UserRecord user;
            user.id = QStringLiteral("u%1").arg(3000000 + i);
            user.phone = QStringLiteral("+1202555%1").arg(1000 + i);
            user.passwordHash = QStringLiteral("x");
            user.displayName = QStringLiteral("Friend %1").arg(i, 3, 10, QLatin1Char('0'));
            users.create(user);
            store.addFriendship(owner, user.id, QStringLiteral("2024-05-01T08:30:00.000Z"));
        }
    }
};
