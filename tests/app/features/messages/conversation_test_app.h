#pragma once

#include "app/core/network/api_base_url.h"
#include "app/core/network/fake_package_info.h"
#include "core/config/package_info_provider.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/im/data/im_sdk_providers.h"
#include "features/im/providers/im_connection_notifier.h"
#include "features/messages/providers/conversation_list_notifier.h"
#include "features/messages/providers/manual_unread_marks_notifier.h"
#include "im/im_sdk.h"
#include "support/in_memory_secure_store.h"
#include "support/temp_preference_store.h"
#include "support/wait_for_task.h"

#include <QTest>
#include <QUrl>

// One desktop program against the local server at `baseUrl`: the real session holder, IM
// connection and conversation list, over the preference and secure stores it is given (so that
// a second program on the same stores is a restart). The IM SDK is the WebSocket client unless a
// test gives another.
struct ConversationTestApp {
    static inline const QString kWangPhone = QStringLiteral("+8613800138001");
    static inline const QString kAnnaPhone = QStringLiteral("+79161234567");
    static inline const QString kEmilyPhone = QStringLiteral("+12025550123");
    static inline const QString kWangId = QStringLiteral("u1000001");
    static inline const QString kAnnaId = QStringLiteral("u1000002");
    static inline const QString kEmilyId = QStringLiteral("u1000003");

    FakePackageInfo packageInfo{QStringLiteral("1.0.0"), QStringLiteral("1")};
    im::InitOptions imOptions;
    ProviderContainer container;

    ConversationTestApp(const QUrl& baseUrl, TempPreferenceStore& preferences,
                        InMemorySecureStore& secrets, im::ImSdk* sdk = nullptr)
    {
        useApiBaseUrl(baseUrl.toString());
        container.overrideWithValue(preferenceStoreProvider,
                                    static_cast<PreferenceStore*>(&preferences.store()));
        container.overrideWithValue(secureStoreProvider, static_cast<SecureStore*>(&secrets));
        container.overrideWithValue(packageInfoProvider, static_cast<PackageInfo*>(&packageInfo));
        imOptions.serviceUrl = imServiceUrlFor(baseUrl);
        container.overrideWithValue(imInitOptionsProvider, &imOptions);
        if (sdk) {
            container.overrideWithValue(imSdkProvider, sdk);
        }
    }

    AuthNotifier& auth() { return container.read(authProvider); }
    ImConnectionStatus imStatus() { return container.read(imConnectionProvider).state().status(); }
    ConversationListNotifier& list() { return container.read(conversationListProvider); }
    const ConversationListState& listState() { return list().state(); }
    ManualUnreadMarksNotifier& marks() { return container.read(manualUnreadMarksProvider); }
    im::ImSdk& sdk() { return container.read(imSdkProvider); }

    bool settle()
    {
        auth();
        return QTest::qWaitFor([this] { return auth().state().status() != AuthStatus::loading; },
                               10000);
    }

    // Signs in by password and waits until the IM connection is up and the first page is in.
    void signIn(const QString& phone)
    {
        QVERIFY(settle());
        list();
        waitForTask(auth().loginWithPassword(phone, QStringLiteral("Varmesh123")));
        QCOMPARE(auth().state().status(), AuthStatus::authenticated);
        QVERIFY(
            QTest::qWaitFor([this] { return imStatus() == ImConnectionStatus::connected; }, 20000));
        QVERIFY(QTest::qWaitFor(
            [this] { return listState().status == ConversationListStatus::ready; }, 20000));
    }

    // The ids of the list in order.
    QStringList ids()
    {
        QStringList result;
        for (const ConversationPtr& conversation : listState().conversations) {
            result.append(conversation->conversationID);
        }
        return result;
    }
};
