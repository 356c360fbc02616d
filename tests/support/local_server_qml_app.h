#pragma once

#include "app/core/network/api_base_url.h"
#include "app/core/network/fake_package_info.h"
#include "app/features/auth/recording_im_link.h"
#include "core/config/package_info_provider.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"
#include "support/qml_host.h"
#include "support/wait_for_task.h"

#include <QTest>

#include <memory>

// The program's QML engine and state container against a real local server of its own, with the
// server's development client, for tests of pages that sign in and talk to the backend. Only the
// IM link is a stand-in. Tests that link it also link varmesh_localserver.
class LocalServerQmlApp {
public:
    static constexpr const char* kPassword = "Varmesh123";

    explicit LocalServerQmlApp(QSize windowSize = QSize(800, 1000))
    {
        if (!server.isRunning()) {
            return;
        }
        useApiBaseUrl(server.baseUrl().toString());
        host = std::make_unique<QmlHost>(windowSize);
        container().overrideWithValue(packageInfoProvider, static_cast<PackageInfo*>(&packageInfo));
        container().overrideWithValue(imSessionLinkProvider, static_cast<ImSessionLink*>(&imLink));
    }

    // False (with the server's reason) when the server did not start.
    bool isReady() const { return host != nullptr; }
    QString errorString() const { return server.errorString(); }

    ProviderContainer& container() { return host->container(); }
    AuthNotifier& auth() { return container().read(authProvider); }

    // Runs the event loop until the stored session has been read; false when it never was.
    bool settle()
    {
        auth();
        return QTest::qWaitFor([this] { return auth().state().status() != AuthStatus::loading; },
                               10000);
    }

    // Signs in the demo user of `phone` with the demo password; false when it failed.
    bool signIn(const QString& phone)
    {
        if (!settle()) {
            return false;
        }
        waitForTask(auth().loginWithPassword(phone, QString::fromLatin1(kPassword)));
        return auth().state().status() == AuthStatus::authenticated;
    }

    // Members in this order: the server outlives the program's parts that talk to it.
    localserver::TestServer server;
    localserver::TestClient dev{server.baseUrl(), server.devKey()};
    FakePackageInfo packageInfo{QStringLiteral("1.0.0"), QStringLiteral("1")};
    RecordingImLink imLink;
    std::unique_ptr<QmlHost> host;
};
