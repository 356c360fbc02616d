#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/messages/models/conversation_list_state.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <memory>

class ActiveChatNotifier;
class AuthNotifier;
class ConversationListCache;
class ConversationRepository;
class ConversationSdkListener;
class ImConnectionState;
class ManualUnreadMarksNotifier;

// The signed-in user's IM conversations as one live, sorted list. It follows the IM connection:
// once connected it listens to the SDK's conversation events and loads the first page; while
// connected it merges every change; when the connection ends it empties the list. At start it
// shows the user's cached list until the service answers, and it rewrites that cache 500 ms
// after the last change, only for the user who was signed in when the change came.
//
// Other holders follow the list through `changed` (or Ref::listen): every new state is a new
// list. Records are shared and never changed; a changed conversation is a new record.
class ConversationListNotifier final : public Notifier<ConversationListState> {
    Q_OBJECT

public:
    static constexpr int kSaveDelayMs = 500;

    ConversationListNotifier();
    ~ConversationListNotifier() override;

    // Loads the first page again; completes when the load ends. Ignored while one runs.
    QCoro::Task<void> refresh();
    // Loads the next page; completes when it ends. Only while there are more pages, no load is
    // under way and no other load-more runs.
    QCoro::Task<void> loadMore();

    // In the list only: the conversation's unread count becomes 0.
    void clearUnreadCount(const QString& conversationId);
    // The conversation's pinned flag; the list is sorted again.
    void patchPinned(const QString& conversationId, bool pinned);
    // The conversation's receive option becomes 2 when muted, else 0.
    void patchRecvOpt(const QString& conversationId, bool muted);
    void patchUnreadCount(const QString& conversationId, int count);

protected:
    ConversationListState build(Ref& ref) override;

private:
    void connectionChanged(const ImConnectionState& previous, const ImConnectionState& next);
    void connectedCheck();
    void startFollowing();
    void registerListener();
    void unregisterListener();
    void reset();

    QCoro::Task<void> loadInitial();
    void mergeBatch(const QList<im::ConversationRecord>& batch);
    void removeConversations(const QStringList& conversationIds);
    void syncStarted();
    void syncFinished();
    void syncFailed();
    void patch(const QString& conversationId, bool resort,
               const std::function<im::ConversationRecord(const im::ConversationRecord&)>& change);

    QList<ConversationPtr> clearActiveChatUnread(QList<ConversationPtr> conversations);
    QList<ConversationPtr> applyManualUnreadMarks(QList<ConversationPtr> conversations) const;
    QCoro::Task<void> restoreCache();
    void logFirstReadyOnce(const ConversationListState& state);
    void schedulePersist();
    void persist();
    QString signedInUserId() const;

    ConversationRepository* m_repository = nullptr;
    ConversationListCache* m_cache = nullptr;
    AuthNotifier* m_auth = nullptr;
    ActiveChatNotifier* m_activeChat = nullptr;
    ManualUnreadMarksNotifier* m_marks = nullptr;
    std::unique_ptr<ConversationSdkListener> m_listener;
    bool m_listenerRegistered = false;
    bool m_initialLoading = false;
    bool m_loadingMore = false;
    QTimer m_saveTimer;
    QString m_saveUserId;
    QElapsedTimer m_sinceBuild;
    bool m_firstReadyLogged = false;
};

extern const Provider<ConversationListNotifier> conversationListProvider;
