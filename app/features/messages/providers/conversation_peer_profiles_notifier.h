#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/messages/models/conversation_peer_profile.h"
#include "features/messages/providers/conversation_list_follower.h"
#include "im/conversation_record.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class ConversationDisplayCache;
class ConversationDisplayRepository;
class DisplayClock;

// The peers of one-to-one conversations by conversation id ("c2c_" + peer id): name, avatar and
// the signed-in user's remark, from the IM service's profiles and friend records and the
// backend's profiles, stored per user. Each conversation is looked up once per run; a peer asked
// for by `ensurePeerProfile` at most once per 10 minutes.
//
// The profiles held belong to the signed-in user: a change of user empties them, forgets what
// was looked up and drops every look-up still under way, then restores the new user's profiles.
class ConversationPeerProfilesNotifier final
    : public Notifier<QHash<QString, ConversationPeerProfile>> {
    Q_OBJECT

public:
    static constexpr qint64 kEnsureIntervalMs = 10 * 60'000;

    ConversationPeerProfilesNotifier();

    // The conversation list changed: syncs the newest list once the running sync has ended.
    void syncWith(QList<im::ConversationRecord> conversations);

    QString titleFor(const im::ConversationRecord& conversation) const;
    std::optional<QString> faceUrlFor(const im::ConversationRecord& conversation) const;
    std::optional<ConversationPeerProfile>
    profileFor(const im::ConversationRecord& conversation) const;
    std::optional<ConversationPeerProfile> profileForUserId(const QString& userId) const;

    QCoro::Task<void> ensurePeerProfile(QString userId);
    void updateFriendRemark(const QString& userId, const std::optional<QString>& remark);
    void applyFriendProfile(const QString& userId, const std::optional<QString>& nickName,
                            const std::optional<QString>& faceUrl,
                            const std::optional<QString>& remark);
    QCoro::Task<void> refresh();
    // Empties the profiles and the set of synced conversations; the resolution times stay.
    void invalidateCache();

protected:
    QHash<QString, ConversationPeerProfile> build(Ref& ref) override;

private:
    QCoro::Task<void> sync(QList<ConversationPtr> conversations, bool force);
    QCoro::Task<void> restore(QString userId);
    void beginUser(const QString& userId);
    void store(const QString& conversationId, const ConversationPeerProfile& profile);
    void persist();

    ConversationDisplayRepository* m_repository = nullptr;
    ConversationDisplayCache* m_cache = nullptr;
    const DisplayClock* m_clock = nullptr;
    ConversationListFollower m_follower;
    QSet<QString> m_synced;
    // The last list all of whose one-to-one conversations are in `m_synced`: a sync looks only
    // at the records that are not in it (a change of one among 10,000 is one look-up).
    QList<ConversationPtr> m_checked;
    // Counts the times `m_synced` was emptied, so that a sync that awaited across one does not
    // take its list for checked.
    quint64 m_syncedClears = 0;
    QHash<QString, qint64> m_resolvedAt;
    QSet<QString> m_resolving;
};

extern const Provider<ConversationPeerProfilesNotifier> conversationPeerProfilesProvider;
