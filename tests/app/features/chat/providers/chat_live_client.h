/*
 * Gives a chat test one client with two ways into the same conversation. Notifiers and their state
 * are reached through the program's provider container, while the post methods talk to the SDK
 * directly, so the holder under test sees such a message only as far as the SDK or the server
 * reports it. Building the client starts the sign-in, and signedIn() reads the connection's
 * current status, so a test can poll it before it opens a chat or sends.
 */
#pragma once

#include "app/features/messages/conversation_test_app.h"
#include "features/chat/providers/active_chat_notifier.h"
#include "features/chat/providers/chat_notifier.h"
#include "im/message_manager.h"
#include "sdk/im/future_wait.h"
#include "support/in_memory_secure_store.h"
#include "support/temp_preference_store.h"

#include <QTest>

#include <memory>

// One signed-in desktop program for the chat holder's tests: its own stores, session, IM
// connection and conversation list against the local server.
struct ChatLiveClient {
    static constexpr int kWait = 30000;

    // Members are destroyed in reverse order, so app, which is built from both stores, goes before
    // they do.
    TempPreferenceStore preferences;
    InMemorySecureStore secrets;
    std::unique_ptr<ConversationTestApp> app;
    QString userId;

    ChatLiveClient(const QUrl& baseUrl, const QString& phone, const QString& id)
        : userId(id)
    {
        app = std::make_unique<ConversationTestApp>(baseUrl, preferences, secrets);
        app->signIn(phone);
    }

    bool signedIn() const
    {
        return app->container.read(imConnectionProvider).state().status() ==
               ImConnectionStatus::connected;
    }

    ProviderContainer& container() { return app->container; }
    ChatNotifier& chat(const ChatTarget& target) { return container().read(chatProvider(target)); }
    const ChatState& state(const ChatTarget& target) { return chat(target).state(); }
    void open(const ChatTarget& target) { container().read(activeChatProvider).setActive(target); }

    // A raw send through this program's SDK, bypassing the holder (another device, a forger).
    im::MessageRecord post(im::MessageRecord message, const ChatTarget& to,
                           bool needReadReceipt = false)
    {
        im::SendOptions options;
        // The target's id is a group id or a user id depending on its kind, so exactly one of the
        // two option fields is filled.
        if (to.kind == ChatKind::workGroup) {
            options.groupId = to.id;
        } else {
            options.receiverUserId = to.id;
        }
        options.needReadReceipt = needReadReceipt;
        const auto sent =
            im::testing::await(app->sdk().messageManager().postMessage(message, options));
        // A failed send gives a default-constructed record and no test failure here, so a caller
        // that depends on delivery has to check what it gets back.
        return sent.ok() && sent.data ? *sent.data : im::MessageRecord{};
    }

    im::MessageRecord postText(const QString& text, const ChatTarget& to,
                               bool needReadReceipt = false)
    {
        return post(*app->sdk().messageManager().makeTextMessage(text).data, to, needReadReceipt);
    }

    im::MessageRecord postCustom(const QString& data, const ChatTarget& to)
    {
        return post(*app->sdk().messageManager().makeCustomMessage(data, {}, {}).data, to);
    }
};
