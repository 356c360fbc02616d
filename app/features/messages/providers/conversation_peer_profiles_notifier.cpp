#include "features/messages/providers/conversation_peer_profiles_notifier.h"

#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/conversation/utils/conversation_display_name_resolver.h"
#include "features/conversation/utils/display_clock.h"
#include "features/messages/data/conversation_display_cache.h"
#include "features/messages/data/conversation_display_repository.h"
#include "features/messages/utils/conversation_list_changes.h"
#include "features/messages/utils/signed_in_user.h"

#include <QPointer>

const Provider<ConversationPeerProfilesNotifier> conversationPeerProfilesProvider(
    QStringLiteral("conversationPeerProfiles"),
    [](Ref&) { return std::make_unique<ConversationPeerProfilesNotifier>(); },
    {.sessionScoped = true});

namespace {

const QString kPeerPrefix = QStringLiteral("c2c_");

std::optional<QString> nonEmpty(const std::optional<QString>& text)
{
    const QString trimmed = text.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

ConversationPeerProfilesNotifier::ConversationPeerProfilesNotifier()
    : m_follower(this, [this](QList<ConversationPtr> conversations) {
        return sync(std::move(conversations), false);
    })
{}

QHash<QString, ConversationPeerProfile> ConversationPeerProfilesNotifier::build(Ref& ref)
{
    m_repository = &ref.read(conversationDisplayRepositoryProvider);
    m_cache = &ref.read(conversationDisplayCacheProvider);
    m_clock = &ref.read(displayClockProvider);
    m_follower.follow(
        ref, [this](const QString& userId) { beginUser(userId); },
        [this](const QString& userId) { restore(userId); });
    ref.listen(authProvider, [this](const AuthState& previous, const AuthState& next) {
        if (signed_in_user::id(previous) == signed_in_user::id(next) &&
            signed_in_user::profileChanged(previous, next)) {
            invalidateCache();
            m_follower.resync();
        }
    });
    return {};
}

void ConversationPeerProfilesNotifier::syncWith(QList<im::ConversationRecord> conversations)
{
    m_follower.syncWith(std::move(conversations));
}

QString ConversationPeerProfilesNotifier::titleFor(const im::ConversationRecord& conversation) const
{
    const auto stored = state().constFind(conversation.conversationID);
    if (stored != state().cend() && !stored->displayName.trimmed().isEmpty()) {
        return stored->displayName.trimmed();
    }
    return ConversationDisplayNameResolver::immediateTitle(conversation);
}

std::optional<QString>
ConversationPeerProfilesNotifier::faceUrlFor(const im::ConversationRecord& conversation) const
{
    const auto stored = state().constFind(conversation.conversationID);
    if (stored != state().cend()) {
        if (auto url = nonEmpty(stored->faceUrl)) {
            return url;
        }
    }
    return nonEmpty(conversation.faceUrl);
}

std::optional<ConversationPeerProfile>
ConversationPeerProfilesNotifier::profileFor(const im::ConversationRecord& conversation) const
{
    const auto stored = state().constFind(conversation.conversationID);
    return stored == state().cend() ? std::nullopt : std::optional(*stored);
}

std::optional<ConversationPeerProfile>
ConversationPeerProfilesNotifier::profileForUserId(const QString& userId) const
{
    const auto stored = state().constFind(kPeerPrefix + userId);
    return stored == state().cend() ? std::nullopt : std::optional(*stored);
}

QCoro::Task<void> ConversationPeerProfilesNotifier::ensurePeerProfile(QString userId)
{
    userId = userId.trimmed();
    if (userId.isEmpty() || !m_follower.isConnected() || m_resolving.contains(userId)) {
        co_return;
    }
    const auto resolvedAt = m_resolvedAt.constFind(userId);
    if (resolvedAt != m_resolvedAt.cend() && m_clock->nowMs() - *resolvedAt < kEnsureIntervalMs) {
        co_return;
    }
    const QPointer self(this);
    const quint64 session = m_follower.session();
    m_resolving.insert(userId);
    const ConversationPeerProfile profile =
        co_await m_repository->resolvePeerProfileForUser(userId);
    if (!self) {
        co_return;
    }
    m_resolving.remove(userId);
    if (session != m_follower.session()) {
        co_return;
    }
    m_resolvedAt.insert(userId, m_clock->nowMs());
    store(kPeerPrefix + userId, profile);
}

void ConversationPeerProfilesNotifier::updateFriendRemark(const QString& userId,
                                                          const std::optional<QString>& remark)
{
    const QString id = userId.trimmed();
    const auto stored = state().constFind(kPeerPrefix + id);
    if (id.isEmpty() || stored == state().cend()) {
        return;
    }
    ConversationPeerProfile profile = *stored;
    if (const auto newRemark = nonEmpty(remark)) {
        profile.displayName = *newRemark;
        profile.friendRemark = newRemark;
        store(kPeerPrefix + id, profile);
        return;
    }
    profile.friendRemark.reset();
    auto profiles = state();
    profiles.insert(kPeerPrefix + id, profile);
    setState(std::move(profiles));
    // The shown name may have been the remark: ask for the name again now.
    m_resolvedAt.remove(id);
    ensurePeerProfile(id);
}

void ConversationPeerProfilesNotifier::applyFriendProfile(const QString& userId,
                                                          const std::optional<QString>& nickName,
                                                          const std::optional<QString>& faceUrl,
                                                          const std::optional<QString>& remark)
{
    const QString id = userId.trimmed();
    const auto stored = state().constFind(kPeerPrefix + id);
    if (id.isEmpty() || stored == state().cend()) {
        return;
    }
    const auto newRemark = nonEmpty(remark);
    ConversationPeerProfile profile = *stored;
    profile.displayName = newRemark.value_or(nonEmpty(nickName).value_or(stored->displayName));
    profile.faceUrl = nonEmpty(faceUrl) ? nonEmpty(faceUrl) : stored->faceUrl;
    profile.friendRemark = newRemark ? newRemark : stored->friendRemark;
    store(kPeerPrefix + id, profile);
}

QCoro::Task<void> ConversationPeerProfilesNotifier::refresh()
{
    co_await sync(m_follower.conversations(), true);
}

void ConversationPeerProfilesNotifier::invalidateCache()
{
    m_synced.clear();
    m_checked.clear();
    ++m_syncedClears;
    setState({});
}

QCoro::Task<void> ConversationPeerProfilesNotifier::sync(QList<ConversationPtr> conversations,
                                                         bool force)
{
    if (conversations.isEmpty() || !m_follower.isConnected()) {
        co_return;
    }
    // Built apart from the loop: GCC 12 miscompiles a conditional expression in a coroutine.
    QList<ConversationPtr> unchecked = conversations;
    if (!force) {
        unchecked = recordsNotIn(m_checked, conversations);
    }
    QList<im::ConversationRecord> picked;
    for (const ConversationPtr& record : std::as_const(unchecked)) {
        const im::ConversationRecord& conversation = *record;
        if (conversation.type == im::ConversationType::C2c &&
            (force || !m_synced.contains(conversation.conversationID))) {
            picked.append(conversation);
        }
    }
    if (picked.isEmpty()) {
        m_checked = conversations;
        co_return;
    }
    const QPointer self(this);
    const quint64 session = m_follower.session();
    const quint64 clears = m_syncedClears;
    const QHash<QString, ConversationPeerProfile> profiles =
        co_await m_repository->resolvePeerProfiles(picked);
    if (!self || session != m_follower.session()) {
        co_return;
    }
    for (const im::ConversationRecord& conversation : picked) {
        m_synced.insert(conversation.conversationID);
    }
    if (clears == m_syncedClears) {
        m_checked = conversations;
    }
    if (!profiles.isEmpty()) {
        auto merged = state();
        merged.insert(profiles);
        setState(std::move(merged));
        persist();
    }
}

void ConversationPeerProfilesNotifier::beginUser(const QString& userId)
{
    m_resolvedAt.clear();
    invalidateCache();
    restore(userId);
}

QCoro::Task<void> ConversationPeerProfilesNotifier::restore(QString userId)
{
    if (userId.isEmpty()) {
        co_return;
    }
    const QPointer self(this);
    const quint64 session = m_follower.session();
    const auto cached = co_await m_cache->readPeerProfiles(userId);
    if (!self || session != m_follower.session() || cached.isEmpty()) {
        co_return;
    }
    auto profiles = cached;
    profiles.insert(state());
    setState(std::move(profiles));
}

void ConversationPeerProfilesNotifier::store(const QString& conversationId,
                                             const ConversationPeerProfile& profile)
{
    auto profiles = state();
    profiles.insert(conversationId, profile);
    setState(std::move(profiles));
    persist();
}

void ConversationPeerProfilesNotifier::persist()
{
    const QString userId = signed_in_user::id(ref().read(authProvider).state());
    if (!userId.isEmpty()) {
        m_cache->savePeerProfiles(userId, state());
    }
}
