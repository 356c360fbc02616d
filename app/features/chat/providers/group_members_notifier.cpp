/*
 * Holds one group's member list and keeps it current from three sides: explicit loads, group tips
 * arriving through a message listener, and changes to the signed-in user's profile. Loads replace
 * the list in the state, while invitations and removals run through a shared mutate step that
 * marks the holder busy and sorts out the result. A coroutine that resumes in order to touch the
 * state first checks that the holder still exists. Build has to run first, because it fetches the
 * repository, clock and message source the other methods use.
 */
#include "features/chat/providers/group_members_notifier.h"

#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/chat/data/chat_message_repository.h"
#include "features/chat/data/work_group_repository.h"
#include "features/chat/models/work_group_exception.h"
#include "features/chat/providers/chat_message_listener.h"
#include "features/conversation/utils/display_clock.h"
#include "im/message_record.h"

#include <QPointer>

#include <exception>
#include <memory>

const ProviderFamily<GroupMembersNotifier, QString> groupMembersProvider(
    QStringLiteral("groupMembers"),
    [](Ref&, const QString& groupId) { return std::make_unique<GroupMembersNotifier>(groupId); },
    {.sessionScoped = true});

namespace {

const QString kRequestFailed = QStringLiteral("errorRequestFailed");

// Turns the invitation task into a void one so that mutate can await it like a removal; the list
// travels back through the shared pointer and stays empty if the invitation throws.
QCoro::Task<void> keepNotAdded(QCoro::Task<QStringList> inviting,
                               std::shared_ptr<QStringList> notAdded)
{
    *notAdded = co_await std::move(inviting);
}

} // namespace

GroupMembersNotifier::GroupMembersNotifier(QString groupId)
    : m_groupId(std::move(groupId))
{}

GroupMembersNotifier::~GroupMembersNotifier()
{
    stopListening();
}

// Runs from both the dispose hook and the destructor, so clearing m_messages makes the second call
// do nothing. The repository is handed a raw pointer to the listener, which must therefore be
// removed before the listener is destroyed.
void GroupMembersNotifier::stopListening()
{
    if (m_messages && m_listener) {
        m_messages->removeAdvancedListener(m_listener.get());
    }
    m_messages = nullptr;
}

void GroupMembersNotifier::followMembershipTips(const im::MessageRecord& message)
{
    const auto* tips = message.elem<im::GroupTipsElem>();
    if (message.elemType != im::ElemType::GroupTips || !tips || message.groupID != m_groupId) {
        return;
    }
    switch (tips->type) {
    case im::GroupTipsType::Joined:
    case im::GroupTipsType::Invited:
    case im::GroupTipsType::Left:
    case im::GroupTipsType::Removed:
        break;
    default:
        return;
    }
    // Nobody looked at this group's members yet: the first look loads them.
    if (!state().lastFetchedAt && state().members.isEmpty()) {
        return;
    }
    // A list held in full reloads in full, a partial one only its first page. The task is not
    // awaited: a QCoro task starts at once and runs on after its handle is dropped.
    refresh(!state().hasMore);
}

GroupMembersState GroupMembersNotifier::build(Ref& ref)
{
    m_repository = &ref.read(workGroupRepositoryProvider);
    m_clock = &ref.read(displayClockProvider);
    m_messages = &ref.read(chatMessageRepositoryProvider);
    m_listener = std::make_unique<ChatMessageListener>(ChatMessageListener::Callbacks{
        [this](const im::MessageRecord& message) { followMembershipTips(message); },
        [](const QList<im::ReadReceipt>&) {}, [](const QString&) {}});
    m_messages->addAdvancedListener(m_listener.get());
    ref.onDispose([this] { stopListening(); });
    ref.listen(authProvider, [this](const AuthState& previous, const AuthState& next) {
        if (!next.user()) {
            return;
        }
        const AuthUser& user = *next.user();
        const auto& before = previous.user();
        if (!before || before->avatarUrl != user.avatarUrl ||
            before->displayName != user.displayName) {
            updateSelfMember(user);
        }
    });
    return GroupMembersState();
}

void GroupMembersNotifier::updateSelfMember(const AuthUser& user)
{
    if (state().members.isEmpty()) {
        return;
    }
    const QString name = user.displayName.trimmed();
    const QString avatar = user.avatarUrl.trimmed();
    QList<GroupMemberInfo> members = state().members;
    bool found = false;
    for (GroupMemberInfo& member : members) {
        if (member.userId != user.id) {
            continue;
        }
        found = true;
        // A blank name keeps the one already shown, whereas a blank avatar removes the picture.
        if (!name.isEmpty()) {
            member.displayName = name;
        }
        member.faceUrl = avatar.isEmpty() ? std::nullopt : std::optional<QString>(avatar);
    }
    if (found) {
        setState(state().copyWith({.members = std::move(members)}));
    }
}

void GroupMembersNotifier::recordFailure(const char* logText, std::exception_ptr failure,
                                         GroupMembersStateChange change)
{
    // Rethrowing lets the handlers tell the failure types apart. The caller's change carries the
    // busy flag to lower, and the error key joins it so that both reach listeners in one state.
    try {
        std::rethrow_exception(failure);
    } catch (const WorkGroupException&) {
        // The repository logged it.
    } catch (...) {
        AppLogger::e(QString::fromLatin1(logText), failure);
    }
    change.errorKey = kRequestFailed;
    setState(state().copyWith(std::move(change)));
}

QCoro::Task<void> GroupMembersNotifier::refresh(bool loadAll)
{
    // The holder may be destroyed while the request is under way; this pointer is a local of the
    // coroutine, so it can still be tested afterwards.
    QPointer<GroupMembersNotifier> self(this);
    setState(state().copyWith({.isLoading = true, .clearError = true}));
    std::exception_ptr failure;
    try {
        QList<GroupMemberInfo> members;
        bool hasMore = false;
        if (loadAll) {
            members = co_await m_repository->fetchAllMembers(m_groupId);
        } else {
            GroupMembersPageResult page = co_await m_repository->fetchMembersPage(m_groupId);
            hasMore = page.hasMore();
            members = std::move(page.members);
        }
        if (!self) {
            co_return;
        }
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_clock->nowMs());
        setState(state().copyWith({.members = std::move(members),
                                   .isLoading = false,
                                   .hasMore = hasMore,
                                   .lastFetchedAt = now}));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    recordFailure("Load group members failed", failure, {.isLoading = false});
}

QCoro::Task<void> GroupMembersNotifier::refreshIfStale()
{
    if (const auto& fetched = state().lastFetchedAt) {
        const qint64 ageMs = m_clock->nowMs() - fetched->toMSecsSinceEpoch();
        // The limit is 600 * 1000 = 600000 ms: an age of 599999 returns here, 600000 loads again.
        if (ageMs < kFreshForSeconds * 1000) {
            co_return;
        }
    }
    co_await refresh(true);
}

QCoro::Task<GroupMembersNotifier::Mutation> GroupMembersNotifier::mutate(QCoro::Task<void> change,
                                                                         const char* failureLog)
{
    QPointer<GroupMembersNotifier> self(this);
    setState(state().copyWith({.isMutating = true, .clearError = true}));
    std::exception_ptr failure;
    try {
        co_await std::move(change);
    } catch (...) {
        failure = std::current_exception();
    }
    // With the holder gone the outcome is still reported, but current stays false so that the
    // caller leaves the state alone.
    if (!self) {
        co_return Mutation{.succeeded = !failure, .current = false};
    }
    if (failure) {
        recordFailure(failureLog, failure, {.isMutating = false});
        co_return Mutation{.succeeded = false, .current = false};
    }
    co_return Mutation{.succeeded = true, .current = true};
}

QCoro::Task<GroupMembersNotifier::Invitation>
GroupMembersNotifier::inviteMembers(QStringList userIds)
{
    Invitation invitation;
    // Checked before the request is created, because calling the repository's coroutine already
    // starts the invitation.
    if (state().isMutating || userIds.isEmpty()) {
        co_return invitation;
    }
    auto notAdded = std::make_shared<QStringList>();
    QCoro::Task<void> inviting =
        keepNotAdded(m_repository->inviteUsers(m_groupId, userIds), notAdded);
    const Mutation done = co_await mutate(std::move(inviting), "Invite group members failed");
    invitation.sent = done.succeeded;
    invitation.notAdded = *notAdded;
    if (!done.current) {
        co_return invitation;
    }
    // Lowered before the reload so that another change can start while the members load; a failed
    // reload does not alter the invitation's result.
    setState(state().copyWith({.isMutating = false}));
    co_await refresh(true);
    co_return invitation;
}

QCoro::Task<bool> GroupMembersNotifier::removeMember(QString userId)
{
    if (state().isMutating) {
        co_return false;
    }
    QCoro::Task<void> removing = m_repository->removeMember(m_groupId, userId);
    const Mutation done = co_await mutate(std::move(removing), "Remove group member failed");
    if (!done.current) {
        co_return done.succeeded;
    }
    // The list is read after the await, so a load that finished meanwhile is kept. The comparison
    // uses the trimmed id: for " u7 " the entry "u7" is dropped.
    QList<GroupMemberInfo> members = state().members;
    const QString removed = userId.trimmed();
    members.removeIf([&](const GroupMemberInfo& member) { return member.userId == removed; });
    setState(state().copyWith({.members = std::move(members), .isMutating = false}));
    co_return true;
}
