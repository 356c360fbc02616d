#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/chat/models/group_todo_state.h"
#include "features/chat/models/group_todo_sync_message.h"
#include "im/listeners.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class ChatMessageRepository;

// The shared to-dos of one group conversation, for the signed-in user's session. Loads once when
// created and then follows its own changes and the backend's to-do events, which it hears on the IM
// service itself (and which the open chat's holder also hands over): applying one event twice
// leaves the same state. One change runs at a time; another asked for meanwhile is dropped. A
// failed load keeps the items; a failed change leaves them as they were and fails toward the
// caller, unless the holder is gone by then.
class GroupTodoNotifier final : public Notifier<GroupTodoState>, private im::MessageListener {
    Q_OBJECT
    Q_PROPERTY(GroupTodoState state READ state NOTIFY changed)

public:
    explicit GroupTodoNotifier(QString conversationId);

    const QString& conversationId() const { return m_conversationId; }

    // Makes a to-do of a message's text and puts it first. True when the backend made one; false
    // when the trimmed title is empty or another change is running, so nothing was added.
    // Fails with the backend's GroupTodoException (or whatever else failed) after recording its
    // key.
    QCoro::Task<bool> addTodoFromMessage(QDateTime createdAt,
                                         std::optional<QString> sourceMessageId,
                                         std::optional<qint64> sourceMessageSeq, QString title);
    QCoro::Task<void> completeTodo(QString todoId);
    QCoro::Task<void> deleteTodo(QString todoId);
    // Loads the list again; never fails, the outcome is in the state.
    QCoro::Task<void> refresh();
    void clearError();

    // A to-do event; ignored unless it concerns this conversation. A created to-do already
    // listed, and an event without the to-do or its id, change nothing.
    void applySyncMessage(const GroupTodoSyncMessage& sync);

protected:
    GroupTodoState build(Ref& ref) override;

private:
    void onNewMessage(const im::MessageRecord& message) override;
    void startSyncListener(Ref& ref);
    void stopSyncListener();

    QCoro::Task<void> load();
    // Marks a change as running; false when one runs already.
    bool beginMutation();
    // Records a failed change: its message key, and the log line of one that is not the
    // backend's.
    void failMutation(std::exception_ptr failure, const QString& logText);
    // Keeps a change applied while a load runs, for that load's answer.
    void noteChangeDuringLoad(const GroupTodoSyncMessage& change);

    QString m_conversationId;
    ChatMessageRepository* m_messages = nullptr;
    bool m_listening = false;
    // The changes applied since the oldest running load started, in order: the backend may have
    // read a load's list before them, so each load applies those since its own start again.
    QList<GroupTodoSyncMessage> m_changesDuringLoads;
    int m_runningLoads = 0;
};

extern const ProviderFamily<GroupTodoNotifier, QString> groupTodoProvider;
