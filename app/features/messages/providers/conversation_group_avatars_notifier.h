#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/auth/models/auth_state.h"
#include "features/conversation/models/group_member_info.h"
#include "features/messages/providers/conversation_list_follower.h"
#include "features/messages/utils/lookup_backoff.h"
#include "im/conversation_record.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class ConversationDisplayCache;
class ConversationDisplayRepository;
class DisplayClock;

// The first four members of each group conversation, by conversation id ("group_" + group id),
// for the composite group avatar: fetched at most once an hour per group, stored per user and
// kept current with the signed-in user's and friends' names and avatars.
//
// The members held belong to the signed-in user: a change of user empties them, forgets the
// fetch times and drops every fetch still under way, then restores the new user's lists.
class ConversationGroupAvatarsNotifier final
    : public Notifier<QHash<QString, QList<GroupMemberInfo>>> {
    Q_OBJECT

public:
    static constexpr qint64 kRefetchAfterMs = 60 * 60'000;

    ConversationGroupAvatarsNotifier();

    // The conversation list changed: syncs the newest list once the running sync has ended.
    void syncWith(QList<im::ConversationRecord> conversations);

    QList<GroupMemberInfo> membersFor(const im::ConversationRecord& conversation) const;
    QCoro::Task<void> refresh();
    void updateMemberEverywhere(const QString& userId, const std::optional<QString>& displayName,
                                const std::optional<QString>& faceUrl);

protected:
    QHash<QString, QList<GroupMemberInfo>> build(Ref& ref) override;

private:
    QCoro::Task<void> sync(QList<ConversationPtr> conversations, bool force);
    QCoro::Task<void> restore(QString userId);
    void beginUser(const QString& userId);
    void updateSelfMember(const AuthState& state);
    void persist();

    ConversationDisplayRepository* m_repository = nullptr;
    ConversationDisplayCache* m_cache = nullptr;
    const DisplayClock* m_clock = nullptr;
    ConversationListFollower m_follower;
    QHash<QString, qint64> m_fetchedAt;
    LookupBackoff m_backoff;
};

extern const Provider<ConversationGroupAvatarsNotifier> conversationGroupAvatarsProvider;
