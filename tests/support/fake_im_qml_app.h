#pragma once

#include "app/core/network/api_base_url.h"
#include "app/core/network/fake_package_info.h"
#include "core/config/package_info_provider.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/im/data/im_sdk_providers.h"
#include "features/im/providers/im_connection_notifier.h"
#include "features/privacy/data/notification_permission_prefs.h"
#include "im/fake_im_sdk.h"
#include "localserver/testing/test_server.h"
#include "support/qml_host.h"
#include "support/wait_for_task.h"

#include <QTest>

#include <memory>

// The program's QML engine with the real session, IM connection and holders against a local
// server of its own, and the in-memory IM SDK, where a test or a benchmark decides what the IM
// service holds and answers. The notification prompt is answered already. Users of it also link
// varmesh_localserver.
class FakeImQmlApp {
public:
    static constexpr int kWaitMs = 20000;

    explicit FakeImQmlApp(QSize windowSize)
    {
        if (!server->isRunning()) {
            return;
        }
        useApiBaseUrl(server->baseUrl().toString());
        host = std::make_unique<QmlHost>(windowSize);
        imOptions.serviceUrl = imServiceUrlFor(server->baseUrl());
        container().overrideWithValue(packageInfoProvider, static_cast<PackageInfo*>(&packageInfo));
        container().overrideWithValue(imInitOptionsProvider, &imOptions);
        container().overrideWithValue(imSdkProvider, static_cast<im::ImSdk*>(&sdk));
        NotificationPermissionPrefs(host->preferences()).recordDeclined();
    }

    // False (with the server's reason) when the server did not start.
    bool isReady() const { return host != nullptr; }
    QString errorString() const { return server ? server->errorString() : QString(); }
    ProviderContainer& container() { return host->container(); }

    // Signs the demo user of `phone` in by password and waits until the IM service is connected;
    // false when a step failed.
    bool signIn(const QString& phone)
    {
        AuthNotifier& auth = container().read(authProvider);
        if (!QTest::qWaitFor([&] { return auth.state().status() != AuthStatus::loading; },
                             kWaitMs)) {
            return false;
        }
        waitForTask(auth.loginWithPassword(phone, QStringLiteral("Varmesh123")));
        if (auth.state().status() != AuthStatus::authenticated) {
            return false;
        }
        return QTest::qWaitFor(
            [this] {
                return container().read(imConnectionProvider).state().status() ==
                       ImConnectionStatus::connected;
            },
            kWaitMs);
    }

    // Members in this order: the server outlives the program's parts that talk to it. A test
    // may take the server away to see the program without its backend.
    std::unique_ptr<localserver::TestServer> server = std::make_unique<localserver::TestServer>();
    im::FakeImSdk sdk;
    FakePackageInfo packageInfo{QStringLiteral("1.0.0"), QStringLiteral("1")};
    im::InitOptions imOptions;
    std::unique_ptr<QmlHost> host;
};
