#pragma once

#include "app/core/network/api_base_url.h"
#include "app/core/network/fake_package_info.h"
#include "app/features/auth/recording_im_link.h"
#include "app_engine.h"
#include "core/config/package_info_provider.h"
#include "core/l10n/locale_notifier.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"
#include "features/auth/providers/auth_notifier.h"
#include "localserver/testing/test_server.h"
#include "support/in_memory_secure_store.h"
#include "support/temp_preference_store.h"

#include <QTest>

#include <memory>

// The program's engine (state container and QML engine) against a local server of its own, over
// fresh stores: the real preference store in a temporary directory, an in-memory secure store,
// a recording IM link. Made anew for every test, so a session left by one never signs in the
// next.
struct AuthTestEngine {
    localserver::TestServer server;
    TempPreferenceStore preferences;
    InMemorySecureStore secrets;
    FakePackageInfo packageInfo{QStringLiteral("1.0.0"), QStringLiteral("1")};
    RecordingImLink imLink;
    // Declared last: the engine goes before what it was given.
    std::unique_ptr<AppEngine> engine;

    ProviderContainer& container() { return engine->container(); }
    AuthNotifier& auth() { return container().read(authProvider); }

    // Binds the stores to a new engine in English and waits until the session has left
    // `loading`; false when the server is not running or the session never settles.
    bool start()
    {
        if (!server.isRunning()) {
            return false;
        }
        useApiBaseUrl(server.baseUrl().toString());
        engine = std::make_unique<AppEngine>();
        container().overrideWithValue(preferenceStoreProvider,
                                      static_cast<PreferenceStore*>(&preferences.store()));
        container().overrideWithValue(secureStoreProvider, static_cast<SecureStore*>(&secrets));
        container().overrideWithValue(packageInfoProvider, static_cast<PackageInfo*>(&packageInfo));
        container().overrideWithValue(imSessionLinkProvider, static_cast<ImSessionLink*>(&imLink));
        container().read(localeProvider).setLocale(QLocale(QLocale::English));
        return QTest::qWaitFor([this] { return auth().state().status() != AuthStatus::loading; });
    }
};
