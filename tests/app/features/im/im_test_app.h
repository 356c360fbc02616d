#pragma once

#include "app/core/network/api_base_url.h"
#include "app/core/network/fake_package_info.h"
#include "core/config/package_info_provider.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/im/data/im_sdk_providers.h"
#include "features/im/data/push_service_provider.h"
#include "features/im/providers/im_connection_notifier.h"
#include "im/im_sdk.h"
#include "support/in_memory_secure_store.h"
#include "support/temp_preference_store.h"
#include "support/wait_for_task.h"

#include <QList>
#include <QTest>
#include <QUrl>

// One desktop program's state container against the local server at `baseUrl`: the real session
// holder, the real IM connection with its own WebSocket SDK client (message store in memory),
// the real preference store in a temporary directory and an in-memory secure store. Records
// every status the connection passes through.
struct ImTestApp {
    TempPreferenceStore preferences;
    InMemorySecureStore secrets;
    FakePackageInfo packageInfo{QStringLiteral("1.0.0"), QStringLiteral("1")};
    im::InitOptions imOptions;
    ProviderContainer container;
    QList<ImConnectionStatus> statuses;
    QStringList failureKeys;
    ProviderSubscription statusRecorder;

    // `push` replaces this platform's push module when given, `imServiceUrl` the address of the
    // IM service.
    explicit ImTestApp(const QUrl& baseUrl, push::PushService* push = nullptr,
                       const QUrl& imServiceUrl = {})
    {
        useApiBaseUrl(baseUrl.toString());
        container.overrideWithValue(preferenceStoreProvider,
                                    static_cast<PreferenceStore*>(&preferences.store()));
        container.overrideWithValue(secureStoreProvider, static_cast<SecureStore*>(&secrets));
        container.overrideWithValue(packageInfoProvider, static_cast<PackageInfo*>(&packageInfo));
        imOptions.serviceUrl = imServiceUrl.isEmpty() ? imServiceUrlFor(baseUrl) : imServiceUrl;
        container.overrideWithValue(imInitOptionsProvider, &imOptions);
        if (push) {
            container.overrideWithValue(pushServiceProvider, push);
        }
        statusRecorder = container.listen(
            imConnectionProvider, [this](const ImConnectionState&, const ImConnectionState& next) {
                statuses.append(next.status());
                if (next.errorKey()) {
                    failureKeys.append(*next.errorKey());
                }
            });
    }

    AuthNotifier& auth() { return container.read(authProvider); }
    ImConnectionNotifier& im() { return container.read(imConnectionProvider); }
    ImConnectionState imState() { return im().state(); }
    ImConnectionStatus imStatus() { return imState().status(); }
    im::ImSdk& sdk() { return container.read(imSdkProvider); }

    bool settle()
    {
        auth();
        return QTest::qWaitFor([this] { return auth().state().status() != AuthStatus::loading; },
                               10000);
    }

    // Signs in by password and waits until the connection attempt has ended.
    void signIn(const QString& phone)
    {
        QVERIFY(settle());
        waitForTask(auth().loginWithPassword(phone, QStringLiteral("Varmesh123")));
        QCOMPARE(auth().state().status(), AuthStatus::authenticated);
    }
};
