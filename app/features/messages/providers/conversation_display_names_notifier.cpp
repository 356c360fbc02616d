#include "features/messages/providers/conversation_display_names_notifier.h"

#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/conversation/utils/conversation_display_name_resolver.h"
#include "features/conversation/utils/display_clock.h"
#include "features/im/data/im_sdk_providers.h"
#include "features/im/providers/im_connection_notifier.h"
#include "features/messages/data/conversation_display_cache.h"
#include "features/messages/data/conversation_display_repository.h"
#include "features/messages/providers/conversation_peer_profiles_notifier.h"
#include "features/messages/utils/signed_in_user.h"
#include "im/group_manager.h"
#include "im/im_sdk.h"
#include "im/listeners.h"

#include <QPointer>

const Provider<ConversationDisplayNamesNotifier> conversationDisplayNamesProvider(
    QStringLiteral("conversationDisplayNames"),
    [](Ref&) { return std::make_unique<ConversationDisplayNamesNotifier>(); },
    {.sessionScoped = true});

namespace {

using Resolver = ConversationDisplayNameResolver;

const QString kGroupPrefix = QStringLiteral("group_");

} // namespace

class ConversationDisplayNamesNotifier::GroupNames final : public im::GroupListener {
public:
    explicit GroupNames(ConversationDisplayNamesNotifier& holder)
        : m_holder(&holder)
    {}

    void onGroupInfoChanged(const QString& groupId,
                            const QList<im::GroupChangeInfo>& changes) override
    {
        for (const im::GroupChangeInfo& change : changes) {
            if (m_holder && change.type == static_cast<int>(im::GroupChangeType::Name)) {
                m_holder->updateGroupTitle(groupId, change.value);
            }
        }
    }

private:
    QPointer<ConversationDisplayNamesNotifier> m_holder;
};

ConversationDisplayNamesNotifier::ConversationDisplayNamesNotifier()
    : m_follower(this, [this](QList<ConversationPtr> conversations) {
        return sync(std::move(conversations), false);
    })
{}

ConversationDisplayNamesNotifier::~ConversationDisplayNamesNotifier()
{
    if (m_groups && m_listener) {
        m_groups->removeGroupListener(m_listener.get());
    }
}

QHash<QString, QString> ConversationDisplayNamesNotifier::build(Ref& ref)
{
    m_repository = &ref.read(conversationDisplayRepositoryProvider);
    m_cache = &ref.read(conversationDisplayCacheProvider);
    m_peers = &ref.read(conversationPeerProfilesProvider);
    m_clock = &ref.read(displayClockProvider);
    m_groups = &ref.read(imSdkProvider).groupManager();
    m_listener = std::make_unique<GroupNames>(*this);
    m_groups->addGroupListener(m_listener.get());
    ref.onDispose([this] {
        m_groups->removeGroupListener(m_listener.get());
        m_listener.reset();
    });
    m_follower.follow(
        ref, [this](const QString& userId) { beginUser(userId); },
        [this](const QString& userId) { restore(userId); });
    return {};
}

void ConversationDisplayNamesNotifier::syncWith(QList<im::ConversationRecord> conversations)
{
    m_follower.syncWith(std::move(conversations));
}

QString ConversationDisplayNamesNotifier::titleFor(const im::ConversationRecord& conversation) const
{
    if (conversation.type == im::ConversationType::C2c) {
        return m_peers ? m_peers->titleFor(conversation) : Resolver::immediateTitle(conversation);
    }
    const auto stored = state().constFind(conversation.conversationID);
    if (stored != state().cend() && Resolver::isStoredTitleUsable(conversation, *stored)) {
        return stored->trimmed();
    }
    return Resolver::immediateTitle(conversation);
}

void ConversationDisplayNamesNotifier::updateGroupTitle(const QString& groupId,
                                                        const QString& title)
{
    const QString trimmed = title.trimmed();
    if (groupId.trimmed().isEmpty() || trimmed.isEmpty()) {
        return;
    }
    m_backoff.succeeded(groupId.trimmed());
    auto titles = state();
    titles.insert(kGroupPrefix + groupId, trimmed);
    setState(std::move(titles));
    persist();
}

QCoro::Task<void> ConversationDisplayNamesNotifier::refresh()
{
    co_await sync(m_follower.conversations(), true);
}

QCoro::Task<void> ConversationDisplayNamesNotifier::sync(QList<ConversationPtr> conversations,
                                                         bool force)
{
    if (conversations.isEmpty() || !m_follower.isConnected()) {
        co_return;
    }
    const QPointer self(this);
    const quint64 session = m_follower.session();
    const QString ownUserId = ref().read(imConnectionProvider).state().userId();
    const qint64 now = m_clock->nowMs();

    QHash<QString, QString> direct;
    QList<im::ConversationRecord> lookUps;
    for (const ConversationPtr& record : std::as_const(conversations)) {
        const im::ConversationRecord& conversation = *record;
        if (conversation.type == im::ConversationType::C2c) {
            continue;
        }
        const auto stored = state().constFind(conversation.conversationID);
        if (!force && stored != state().cend() &&
            Resolver::isStoredTitleUsable(conversation, *stored)) {
            continue;
        }
        if (Resolver::needsResolution(conversation)) {
            if (force || !m_backoff.isWaiting(conversation.groupID.trimmed(), now)) {
                lookUps.append(conversation);
            }
            continue;
        }
        const QString name = conversation.showName.trimmed();
        if (!name.isEmpty()) {
            direct.insert(conversation.conversationID, name);
        }
    }
    if (!direct.isEmpty()) {
        auto titles = state();
        titles.insert(direct);
        setState(std::move(titles));
        persist();
    }
    if (lookUps.isEmpty()) {
        co_return;
    }

    const QHash<QString, QString> answers =
        co_await m_repository->resolveDisplayNames(lookUps, ownUserId);
    if (!self || session != m_follower.session()) {
        co_return;
    }
    QHash<QString, QString> resolved;
    for (const im::ConversationRecord& conversation : lookUps) {
        const auto answer = answers.constFind(conversation.conversationID);
        const QString groupId = conversation.groupID.trimmed();
        if (answer != answers.cend() && Resolver::isStoredTitleUsable(conversation, *answer)) {
            resolved.insert(conversation.conversationID, answer->trimmed());
            m_backoff.succeeded(groupId);
        } else {
            m_backoff.failed(groupId, m_clock->nowMs());
        }
    }
    if (!resolved.isEmpty()) {
        auto titles = state();
        titles.insert(resolved);
        setState(std::move(titles));
        persist();
    }
}

void ConversationDisplayNamesNotifier::beginUser(const QString& userId)
{
    m_backoff.clear();
    setState({});
    restore(userId);
}

QCoro::Task<void> ConversationDisplayNamesNotifier::restore(QString userId)
{
    if (userId.isEmpty()) {
        co_return;
    }
    const QPointer self(this);
    const quint64 session = m_follower.session();
    const QHash<QString, QString> cached = co_await m_cache->readDisplayNames(userId);
    if (!self || session != m_follower.session() || cached.isEmpty()) {
        co_return;
    }
    auto titles = cached;
    titles.insert(state());
    setState(std::move(titles));
}

void ConversationDisplayNamesNotifier::persist()
{
    const QString userId = signed_in_user::id(ref().read(authProvider).state());
    if (!userId.isEmpty()) {
        m_cache->saveDisplayNames(userId, state());
    }
}
