#pragma once

#include "app/core/network/api_base_url.h"
#include "app/core/network/fake_package_info.h"
#include "app/features/auth/recording_im_link.h"
#include "core/config/package_info_provider.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"
#include "features/auth/providers/auth_notifier.h"
#include "support/in_memory_secure_store.h"
#include "support/temp_preference_store.h"

#include <QElapsedTimer>
#include <QTest>

// The application's state container over the real preference store in a temporary directory,
// an in-memory secure store, a recording IM link and the backend at `baseUrl`.
struct AuthTestApp {
    TempPreferenceStore preferences;
    InMemorySecureStore secrets;
    FakePackageInfo packageInfo{QStringLiteral("1.0.0"), QStringLiteral("1")};
    RecordingImLink imLink;
    ProviderContainer container;

    explicit AuthTestApp(const QString& baseUrl)
    {
        useApiBaseUrl(baseUrl);
        container.overrideWithValue(preferenceStoreProvider,
                                    static_cast<PreferenceStore*>(&preferences.store()));
        container.overrideWithValue(secureStoreProvider, static_cast<SecureStore*>(&secrets));
        container.overrideWithValue(packageInfoProvider, static_cast<PackageInfo*>(&packageInfo));
        container.overrideWithValue(imSessionLinkProvider, static_cast<ImSessionLink*>(&imLink));
    }

    AuthNotifier& auth() { return container.read(authProvider); }
    AuthStatus status() { return auth().state().status(); }

    // Runs the event loop until the session has left `loading`.
    bool settle()
    {
        auth();
        return QTest::qWaitFor([this] { return status() != AuthStatus::loading; }, 5000);
    }
};
