#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/chat/models/group_members_state.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>

class AuthUser;
class ChatMessageListener;
class ChatMessageRepository;
class DisplayClock;
class WorkGroupRepository;

namespace im {
struct MessageRecord;
}

// The member list of one work group (keyed by the bare IM group id). Created on first use and
// kept for the run; it follows the signed-in user's own name and avatar, and a sign-out or a
// change of user empties it, so the next user never sees what the last one loaded.
//
// Loads may overlap, the later finisher winning; one invitation or removal runs at a time.
// Failures never escape: they leave "errorRequestFailed" in the state.
class GroupMembersNotifier final : public Notifier<GroupMembersState> {
    Q_OBJECT
    Q_PROPERTY(GroupMembersState state READ state NOTIFY changed)

public:
    // A load younger than this makes refreshIfStale do nothing.
    static constexpr qint64 kFreshForSeconds = 600;

    explicit GroupMembersNotifier(QString groupId);
    ~GroupMembersNotifier() override;

    const QString& groupId() const { return m_groupId; }

    // The first page (replacing the list), or with `loadAll` every member.
    QCoro::Task<void> refresh(bool loadAll);
    QCoro::Task<void> refresh() { return refresh(false); }
    QCoro::Task<void> loadAll() { return refresh(true); }
    // Every member, unless they were loaded within the last ten minutes.
    QCoro::Task<void> refreshIfStale();
    // What became of an invitation: whether the service took it, and the users it did not add
    // (they blocked the inviter, or are unknown).
    struct Invitation {
        bool sent = false;
        QStringList notAdded;
    };
    // After an invitation the service took, the list is reloaded in full.
    QCoro::Task<Invitation> inviteMembers(QStringList userIds);
    // True when the removal went through; the member leaves the list.
    QCoro::Task<bool> removeMember(QString userId);

protected:
    GroupMembersState build(Ref& ref) override;

private:
    void updateSelfMember(const AuthUser& user);
    // Someone joined, was invited, left or was removed: a held list loads again, so what the
    // other members did shows on every side.
    void followMembershipTips(const im::MessageRecord& message);
    void stopListening();
    void recordFailure(const char* logText, std::exception_ptr failure,
                       GroupMembersStateChange change);

    struct Mutation {
        bool succeeded = false;
        // The holder and its session still stand: the caller applies the outcome and ends the
        // mutation.
        bool current = false;
    };
    // Awaits one invitation or removal with the holder marked busy; a failure is recorded.
    QCoro::Task<Mutation> mutate(QCoro::Task<void> change, const char* failureLog);

    QString m_groupId;
    WorkGroupRepository* m_repository = nullptr;
    const DisplayClock* m_clock = nullptr;
    ChatMessageRepository* m_messages = nullptr;
    std::unique_ptr<ChatMessageListener> m_listener;
};

extern const ProviderFamily<GroupMembersNotifier, QString> groupMembersProvider;
