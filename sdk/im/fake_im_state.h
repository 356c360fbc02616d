#pragma once

#include "im/conversation_record.h"
#include "im/group_records.h"
#include "im/im_enums.h"
#include "im/im_promise.h"
#include "im/im_result.h"
#include "im/listener_set.h"
#include "im/listeners.h"
#include "im/message_record.h"
#include "im/send_options.h"
#include "im/user_records.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace im {

// Everything the in-memory fake SDK holds, shared by its managers: the seeded and changed data,
// the failures a test asked for, the log of calls and the registered listeners.
struct FakeImState {
    struct Failure {
        int code = 0;
        QString desc;
        // -1: every call fails.
        int remaining = 1;
    };

    struct SentMessage {
        MessageRecord message;
        SendOptions options;
    };

    struct ClearedUnread {
        QString conversationID;
        qint64 cleanTimestamp = 0;
        qint64 cleanSequence = 0;
    };

    // Login state.
    qint64 appId = 0;
    ConnectionListener* connectionListener = nullptr;
    LoginStatus status = LoginStatus::LoggedOut;
    QString userId;
    QString userSig;
    UserProfile selfProfile;

    // Data.
    QHash<QString, QList<MessageRecord>> history;
    QHash<QString, QList<MessageRecord>> mergedContent;
    QList<ConversationRecord> conversations;
    QHash<QString, int> c2cReceiveOptions;
    QHash<QString, GroupInfo> groups;
    QHash<QString, QList<GroupMember>> groupMembers;
    QHash<QString, UserProfile> users;
    QHash<QString, FriendRecord> friends;
    int memberPageSize = 50;
    // Seconds since the epoch the fake stamps on what it stores; 0 takes the real clock.
    qint64 now = 0;
    qint64 nextMessageNumber = 1;
    qint64 nextGroupNumber = 1;

    // What the application did.
    QStringList calls;
    QList<SentMessage> sent;
    QList<MessageRecord> receiptsSent;
    QList<ClearedUnread> clearedUnread;
    QList<MessageRecord> deletedLocal;
    QList<MessageRecord> recalled;

    QHash<QString, Failure> failures;
    // Ops whose successful answers wait until the test releases them: a slow service.
    QSet<QString> heldOps;
    QList<std::function<void()>> heldAnswers;

    ListenerSet<MessageListener> messageListeners;
    ListenerSet<ConversationListener> conversationListeners;
    ListenerSet<GroupListener> groupListeners;
    ListenerSet<FriendshipListener> friendshipListeners;

    qint64 currentTime() const;

    // Logs the call and answers the failure a test set for it, or the SDK's own gate
    // (90001 before initialisation, 90002 before login) when `needsLogin`.
    std::optional<ImResult<void>> enter(const QString& op, bool needsLogin = true);

    // The success answer of `op`, delivered from the event loop, or later when `op` is held.
    template <typename T> QFuture<ImResult<T>> succeed(const QString& op, ImResult<T> result);

    ConversationRecord* conversation(const QString& conversationID);
    // The message with this server id, else the own send with this client id.
    MessageRecord* findMessage(const QString& id);
};

// A finished answer of the fake, delivered from the event loop like the real one.
template <typename T> QFuture<ImResult<T>> fakeAnswer(ImResult<T> result)
{
    return ImPromise<T>::answered(std::move(result));
}

template <typename T>
QFuture<ImResult<T>> FakeImState::succeed(const QString& op, ImResult<T> result)
{
    if (!heldOps.contains(op)) {
        return fakeAnswer(std::move(result));
    }
    ImPromise<T> promise;
    heldAnswers.append([promise, result = std::move(result)] { promise.finish(result); });
    return promise.future();
}

template <typename T> QFuture<ImResult<T>> fakeFailure(const ImResult<void>& failure)
{
    return ImPromise<T>::answered(ImResult<T>::failureOf(failure));
}

// Runs `call` from the event loop, never inside the call that asked for it; dropped when
// `context` goes first.
void fakeQueue(QObject* context, std::function<void()> call);

} // namespace im
