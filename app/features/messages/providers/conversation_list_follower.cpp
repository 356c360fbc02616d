/*
 * Turns changes of list, connection and user into sync runs and steps of the holder that owns the
 * follower. New lists, lists given by hand and a change into connected all go to `m_loop`, and the
 * newest list is kept for the next reconnect. `follow` wires this up during the holder's build and
 * queues the first sync and restore, which run after the build has returned.
 */
#include "features/messages/providers/conversation_list_follower.h"

#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/im/providers/im_connection_notifier.h"
#include "features/messages/providers/conversation_list_notifier.h"
#include "features/messages/utils/signed_in_user.h"

#include <QObject>

#include <memory>

namespace {

// The list holder publishes a new state for its flags too; its list is then the same one.
bool sameList(const QList<ConversationPtr>& a, const QList<ConversationPtr>& b)
{
    // An untouched copy of a `QList` shares its buffer, so comparing addresses tells a flag-only
    // change apart without walking the records. Equal contents in another buffer count as a new
    // list; two empty lists count as the same.
    return a.size() == b.size() && (a.isEmpty() || a.constData() == b.constData());
}

} // namespace

ConversationListFollower::ConversationListFollower(QObject* owner, Sync sync)
    : m_owner(owner)
    , m_loop(owner, std::move(sync))
{}

void ConversationListFollower::follow(Ref& ref, UserStep userChanged, UserStep restore)
{
    m_connection = &ref.read(imConnectionProvider);
    m_auth = &ref.read(authProvider);
    m_conversations = ref.read(conversationListProvider).state().conversations;
    ref.onDispose([this] { ++m_session; });

    ref.listen(conversationListProvider,
               [this](const ConversationListState& previous, const ConversationListState& next) {
                   if (!sameList(previous.conversations, next.conversations)) {
                       take(next.conversations);
                   }
               });
    ref.listen(imConnectionProvider,
               [this](const ImConnectionState& previous, const ImConnectionState& next) {
                   const bool was = previous.status() == ImConnectionStatus::connected;
                   const bool is = next.status() == ImConnectionStatus::connected;
                   // Only the edge counts: connecting to connected schedules a sync, connected to
                   // connected does nothing.
                   if (is && !was) {
                       m_loop.schedule(m_conversations);
                   } else if (was && !is) {
                       ++m_session;
                   }
               });
    ref.listen(authProvider, [this, userChanged](const AuthState& previous, const AuthState& next) {
        const QString userId = signed_in_user::id(next);
        if (signed_in_user::id(previous) == userId) {
            return;
        }
        // The session must rise before `userChanged` runs, because the holder starts its restore
        // in that step and compares against the number it reads there.
        ++m_session;
        // The list belonged to the previous user; the new user's list comes with the new
        // connection.
        m_conversations.clear();
        m_loop.dropPending();
        userChanged(userId);
    });

    // Run directly, `restore` could publish a state that the build's return value then replaces.
    // With `m_owner` as context, Qt discards the call if the owner is destroyed first.
    QMetaObject::invokeMethod(
        m_owner,
        [this, restore] {
            if (isConnected()) {
                m_loop.schedule(m_conversations);
            }
            restore(signed_in_user::id(m_auth->state()));
        },
        Qt::QueuedConnection);
}

void ConversationListFollower::syncWith(QList<im::ConversationRecord> conversations)
{
    QList<ConversationPtr> shared;
    shared.reserve(conversations.size());
    for (im::ConversationRecord& conversation : conversations) {
        shared.append(std::make_shared<const im::ConversationRecord>(std::move(conversation)));
    }
    take(std::move(shared));
}

void ConversationListFollower::take(QList<ConversationPtr> conversations)
{
    m_conversations = conversations;
    m_loop.schedule(std::move(conversations));
}

// False until `follow` has set the connection.
bool ConversationListFollower::isConnected() const
{
    return m_connection && m_connection->state().status() == ImConnectionStatus::connected;
}
