/*
 * Fills the state with a short member list for each group conversation. The follower hands new
 * conversation lists to `sync`, which picks the groups whose members are missing or old, awaits
 * the repository and lays the answer over the state. After each repository or cache await, the
 * code checks that the notifier is still alive and the follower's session unchanged, so an answer
 * for an earlier user or connection is dropped. Name and avatar edits rewrite entries in a copy of
 * the map, and what fetches and edits change is saved under the signed-in user's id.
 */
#include "features/messages/providers/conversation_group_avatars_notifier.h"

#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/conversation/utils/display_clock.h"
#include "features/messages/data/conversation_display_cache.h"
#include "features/messages/data/conversation_display_repository.h"
#include "features/messages/utils/signed_in_user.h"

#include <QPointer>

#include <functional>

const Provider<ConversationGroupAvatarsNotifier> conversationGroupAvatarsProvider(
    QStringLiteral("conversationGroupAvatars"),
    [](Ref&) { return std::make_unique<ConversationGroupAvatarsNotifier>(); },
    {.sessionScoped = true});

namespace {

using AvatarMap = QHash<QString, QList<GroupMemberInfo>>;

// Applies `change` to every entry of `userId`; true when one changed.
bool updateEntries(AvatarMap& map, const QString& userId,
                   const std::function<void(GroupMemberInfo&)>& change)
{
    bool changed = false;
    for (auto it = map.begin(); it != map.end(); ++it) {
        // Non-const iteration detaches the implicitly shared hash and lists, so the state the
        // caller copied from stays untouched until it is replaced by `setState`.
        for (GroupMemberInfo& member : *it) {
            if (member.userId != userId) {
                continue;
            }
            // Comparing with the entry as it was makes a change to equal values count as none,
            // which spares the callers a publish and a save.
            const GroupMemberInfo before = member;
            change(member);
            changed = changed || member != before;
        }
    }
    return changed;
}

} // namespace

ConversationGroupAvatarsNotifier::ConversationGroupAvatarsNotifier()
    : m_follower(this, [this](QList<ConversationPtr> conversations) {
        return sync(std::move(conversations), false);
    })
{}

QHash<QString, QList<GroupMemberInfo>> ConversationGroupAvatarsNotifier::build(Ref& ref)
{
    m_repository = &ref.read(conversationDisplayRepositoryProvider);
    m_cache = &ref.read(conversationDisplayCacheProvider);
    m_clock = &ref.read(displayClockProvider);
    m_follower.follow(
        ref, [this](const QString& userId) { beginUser(userId); },
        [this](const QString& userId) { restore(userId); });
    ref.listen(authProvider, [this](const AuthState& previous, const AuthState& next) {
        // A change of user is left out here: the follower handles it through `beginUser`, which
        // empties the map.
        if (signed_in_user::id(previous) == signed_in_user::id(next) &&
            signed_in_user::profileChanged(previous, next)) {
            updateSelfMember(next);
        }
    });
    return {};
}

void ConversationGroupAvatarsNotifier::syncWith(QList<im::ConversationRecord> conversations)
{
    m_follower.syncWith(std::move(conversations));
}

QList<GroupMemberInfo>
ConversationGroupAvatarsNotifier::membersFor(const im::ConversationRecord& conversation) const
{
    return state().value(conversation.conversationID);
}

QCoro::Task<void> ConversationGroupAvatarsNotifier::refresh()
{
    co_await sync(m_follower.conversations(), true);
}

void ConversationGroupAvatarsNotifier::updateMemberEverywhere(
    const QString& userId, const std::optional<QString>& displayName,
    const std::optional<QString>& faceUrl)
{
    if (state().isEmpty()) {
        return;
    }
    // A missing value and a blank one both become empty and leave the field alone, so this method
    // can replace an avatar but not remove one.
    const QString name = displayName.value_or(QString()).trimmed();
    const QString face = faceUrl.value_or(QString()).trimmed();
    AvatarMap map = state();
    const bool changed = updateEntries(map, userId, [&](GroupMemberInfo& member) {
        if (!name.isEmpty()) {
            member.displayName = name;
        }
        if (!face.isEmpty()) {
            member.faceUrl = face;
        }
    });
    if (changed) {
        setState(std::move(map));
        persist();
    }
}

void ConversationGroupAvatarsNotifier::updateSelfMember(const AuthState& next)
{
    if (!next.user() || state().isEmpty()) {
        return;
    }
    const QString name = next.user()->displayName.trimmed();
    const QString face = next.user()->avatarUrl.trimmed();
    AvatarMap map = state();
    const bool changed = updateEntries(map, next.user()->id, [&](GroupMemberInfo& member) {
        if (!name.isEmpty()) {
            member.displayName = name;
        }
        // An empty avatar in the profile removes the stored one, whereas an empty name keeps the
        // old name.
        member.faceUrl = face.isEmpty() ? std::nullopt : std::optional(face);
    });
    if (changed) {
        setState(std::move(map));
        persist();
    }
}

QCoro::Task<void> ConversationGroupAvatarsNotifier::sync(QList<ConversationPtr> conversations,
                                                         bool force)
{
    if (conversations.isEmpty() || !m_follower.isConnected()) {
        co_return;
    }
    const qint64 now = m_clock->nowMs();
    QList<im::ConversationRecord> picked;
    for (const ConversationPtr& record : std::as_const(conversations)) {
        const im::ConversationRecord& conversation = *record;
        if (conversation.type != im::ConversationType::Group) {
            continue;
        }
        const QString& id = conversation.conversationID;
        if (!force) {
            const auto fetchedAt = m_fetchedAt.constFind(id);
            // With the limit of 3,600,000 ms, a list fetched at 1,000,000 is fresh at 4,599,999
            // and due again at 4,600,000. A list restored from the cache has no fetch time, so it
            // is shown but still fetched.
            const bool fresh = !state().value(id).isEmpty() && fetchedAt != m_fetchedAt.cend() &&
                               now - *fetchedAt < kRefetchAfterMs;
            if (fresh || m_backoff.isWaiting(id, now)) {
                continue;
            }
        }
        picked.append(conversation);
    }
    if (picked.isEmpty()) {
        co_return;
    }
    const QPointer self(this);
    const quint64 session = m_follower.session();
    const AvatarMap fetched = co_await m_repository->resolveGroupAvatars(picked);
    if (!self || session != m_follower.session()) {
        co_return;
    }
    // The clock is read again because the fetch takes time: both the hour and the back-off count
    // from the answer.
    const qint64 done = m_clock->nowMs();
    for (const im::ConversationRecord& conversation : picked) {
        const QString& id = conversation.conversationID;
        if (fetched.contains(id)) {
            m_fetchedAt.insert(id, done);
            m_backoff.succeeded(id);
        } else if (conversation.type == im::ConversationType::Group &&
                   !conversation.groupID.trimmed().isEmpty()) {
            m_backoff.failed(id, done);
        }
    }
    if (!fetched.isEmpty()) {
        // The map is taken after the await, so edits made meanwhile to other groups survive.
        // `insert` overwrites equal ids, and groups without an answer keep their members.
        AvatarMap map = state();
        map.insert(fetched);
        setState(std::move(map));
        persist();
    }
}

// The follower has already raised the session when it calls this, so `restore` captures the new
// number and older look-ups fail their check.
void ConversationGroupAvatarsNotifier::beginUser(const QString& userId)
{
    m_fetchedAt.clear();
    m_backoff.clear();
    setState({});
    restore(userId);
}

QCoro::Task<void> ConversationGroupAvatarsNotifier::restore(QString userId)
{
    if (userId.isEmpty()) {
        co_return;
    }
    const QPointer self(this);
    const quint64 session = m_follower.session();
    AvatarMap cached = co_await m_cache->readGroupAvatars(userId);
    if (!self || session != m_follower.session() || cached.isEmpty()) {
        co_return;
    }
    for (auto it = cached.begin(); it != cached.end(); ++it) {
        *it = it->mid(0, ConversationDisplayRepository::kAvatarMembers);
    }
    // What the state already holds wins over the cache: stored {a: old, b: x} and current {a: new}
    // give {a: new, b: x}.
    cached.insert(state());
    setState(std::move(cached));
}

// Writes the whole map, not just the change; when signed out, nothing is written.
void ConversationGroupAvatarsNotifier::persist()
{
    const QString userId = signed_in_user::id(ref().read(authProvider).state());
    if (!userId.isEmpty()) {
        m_cache->saveGroupAvatars(userId, state());
    }
}
