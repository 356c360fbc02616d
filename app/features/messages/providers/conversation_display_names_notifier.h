#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/messages/providers/conversation_list_follower.h"
#include "features/messages/utils/lookup_backoff.h"
#include "im/conversation_record.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class ConversationDisplayCache;
class ConversationDisplayRepository;
class ConversationPeerProfilesNotifier;
class DisplayClock;
namespace im {
class GroupManager;
}

// The titles of group conversations by conversation id, kept current from the conversation
// list, the IM service's group-name changes and the chat info page's renames, and stored per
// user. One-to-one titles come from the peer profiles; `titleFor` answers for both.
//
// The titles held belong to the signed-in user: a change of user empties them and drops every
// look-up still under way, then restores the new user's stored titles.
class ConversationDisplayNamesNotifier final : public Notifier<QHash<QString, QString>> {
    Q_OBJECT

public:
    ConversationDisplayNamesNotifier();
    ~ConversationDisplayNamesNotifier() override;

    // The conversation list changed: syncs the newest list once the running sync has ended.
    void syncWith(QList<im::ConversationRecord> conversations);

    QString titleFor(const im::ConversationRecord& conversation) const;
    void updateGroupTitle(const QString& groupId, const QString& title);
    // Looks every group of the current list up again, usable titles and waiting ones included.
    QCoro::Task<void> refresh();

protected:
    QHash<QString, QString> build(Ref& ref) override;

private:
    class GroupNames;

    QCoro::Task<void> sync(QList<ConversationPtr> conversations, bool force);
    QCoro::Task<void> restore(QString userId);
    void beginUser(const QString& userId);
    void persist();

    ConversationDisplayRepository* m_repository = nullptr;
    ConversationDisplayCache* m_cache = nullptr;
    ConversationPeerProfilesNotifier* m_peers = nullptr;
    const DisplayClock* m_clock = nullptr;
    im::GroupManager* m_groups = nullptr;
    std::unique_ptr<GroupNames> m_listener;
    ConversationListFollower m_follower;
    LookupBackoff m_backoff;
};

extern const Provider<ConversationDisplayNamesNotifier> conversationDisplayNamesProvider;
