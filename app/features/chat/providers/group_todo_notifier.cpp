/*
 * Keeps one conversation's to-do list by combining three sources: full loads from the repository,
 * the holder's own changes, and to-do events heard as IM messages. Own changes mark the holder
 * busy, wait for the backend and then edit a copy of the current state. Events are filtered by
 * conversation and edit the list directly. Changes from either side are also noted while a load is
 * running and applied again to its answer, so a list read too early does not undo them. Coroutines
 * check after each wait that the holder still exists before using it.
 */
#include "features/chat/providers/group_todo_notifier.h"

#include "core/logger/app_logger.h"
#include "core/logger/log_stack_trace.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/chat/data/chat_message_repository.h"
#include "features/chat/data/group_todo_repository.h"
#include "features/chat/models/group_todo_exception.h"
#include "features/chat/utils/conversation_sync_match.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

const ProviderFamily<GroupTodoNotifier, QString>
    groupTodoProvider(QStringLiteral("groupTodo"),
                      [](Ref&, const QString& conversationId) {
                          return std::make_unique<GroupTodoNotifier>(conversationId);
                      },
                      {.sessionScoped = true});

namespace {

const QString kRequestFailed = QStringLiteral("errorRequestFailed");

bool lists(const QList<GroupTodoItem>& items, const QString& id)
{
    return std::any_of(items.cbegin(), items.cend(),
                       [&id](const GroupTodoItem& item) { return item.id == id; });
}

// An id that is not listed changes nothing, so a completion never adds a to-do.
void replaceById(QList<GroupTodoItem>& items, const GroupTodoItem& updated)
{
    std::replace_if(
        items.begin(), items.end(),
        [&updated](const GroupTodoItem& item) { return item.id == updated.id; }, updated);
}

void removeById(QList<GroupTodoItem>& items, const QString& id)
{
    items.removeIf([&id](const GroupTodoItem& item) { return item.id == id; });
}

// The event's change to the list; false when the event changes nothing (a created to-do already
// listed, or the to-do or its id missing). Applying an event twice gives the same list.
bool applyTodoChange(GroupTodoState& state, const GroupTodoSyncMessage& sync)
{
    switch (sync.action) {
    case GroupTodoSyncAction::created:
        if (!sync.todo || lists(state.items, sync.todo->id)) {
            return false;
        }
        // Prepending to three items gives four and a total of 4; the same event again stops at the
        // check above and leaves both alone.
        state.items.prepend(*sync.todo);
        state.isLoading = false;
        state.total = state.items.size();
        break;
    case GroupTodoSyncAction::completed:
        if (!sync.todo) {
            return false;
        }
        replaceById(state.items, *sync.todo);
        break;
    case GroupTodoSyncAction::deleted: {
        const QString id = sync.todoId().value_or(QString());
        if (id.isEmpty()) {
            return false;
        }
        removeById(state.items, id);
        state.total = state.items.size();
        break;
    }
    }
    // Counted afresh from the items rather than adjusted by one, so replaying a change cannot make
    // the number drift.
    state.activeCount = GroupTodoState::countActive(state.items);
    return true;
}

// The holder's own change, as the backend's event for it would carry it.
GroupTodoSyncMessage ownChange(GroupTodoSyncAction action, const QString& conversationId,
                               GroupTodoItem todo)
{
    GroupTodoSyncMessage change;
    change.action = action;
    change.conversationId = conversationId;
    change.todo = std::move(todo);
    return change;
}

} // namespace

GroupTodoNotifier::GroupTodoNotifier(QString conversationId)
    : m_conversationId(std::move(conversationId))
{}

GroupTodoState GroupTodoNotifier::build(Ref& ref)
{
    ref.read(groupTodoRepositoryProvider);
    startSyncListener(ref);
    // Deferred to a later event loop turn because load reads and replaces the state that build is
    // only now about to return. With this as the context object, the timer does not fire if the
    // holder is destroyed first.
    QTimer::singleShot(0, this, [this] { load(); });
    return GroupTodoState();
}

void GroupTodoNotifier::startSyncListener(Ref& ref)
{
    // The flag keeps the holder from registering twice; stopping lowers it, so a later build can
    // register again.
    if (m_listening) {
        return;
    }
    m_messages = &ref.read(chatMessageRepositoryProvider);
    m_messages->addAdvancedListener(this);
    m_listening = true;
    ref.onDispose([this] { stopSyncListener(); });
}

void GroupTodoNotifier::stopSyncListener()
{
    if (m_listening) {
        m_messages->removeAdvancedListener(this);
        m_listening = false;
    }
}

void GroupTodoNotifier::onNewMessage(const im::MessageRecord& message)
{
    if (const auto sync = parseGroupTodoSyncMessage(message)) {
        applySyncMessage(*sync);
    }
}

QCoro::Task<void> GroupTodoNotifier::refresh()
{
    return load();
}

QCoro::Task<void> GroupTodoNotifier::load()
{
    QPointer self(this);
    GroupTodoState loading = state();
    loading.isLoading = true;
    loading.errorKey.reset();
    setState(std::move(loading));
    GroupTodoRepository& repository = ref().read(groupTodoRepositoryProvider);
    // Marks where this load's share of the noted changes begins. Load A starts at 0, change x is
    // noted, load B starts at 1, change y is noted: A's answer gets x and y, B's only y.
    const qsizetype firstChange = m_changesDuringLoads.size();
    ++m_runningLoads;
    std::optional<GroupTodoListResult> result;
    QString errorKey;
    try {
        result = co_await repository.fetchList(m_conversationId);
    } catch (const GroupTodoException& error) {
        errorKey = error.messageKey();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Load group todos failed"), error, LogStackTrace::current());
        errorKey = kRequestFailed;
    }
    if (!self) {
        co_return;
    }
    const QList<GroupTodoSyncMessage> changesSince = m_changesDuringLoads.mid(firstChange);
    // Clearing waits for the last running load, since clearing earlier would shift the positions
    // other loads have remembered. Failed loads count down too.
    if (--m_runningLoads == 0) {
        m_changesDuringLoads.clear();
    }
    if (result) {
        GroupTodoState loaded;
        loaded.items = std::move(result->items);
        loaded.isLoading = false;
        loaded.total = result->total;
        loaded.activeCount = result->activeCount;
        // The backend may have read the list before these changes: without them a to-do added,
        // completed or deleted meanwhile would be undone until the next load.
        for (const GroupTodoSyncMessage& change : changesSince) {
            applyTodoChange(loaded, change);
        }
        setState(std::move(loaded));
        co_return;
    }
    // Starts from the state as it is now, not from before the wait, so changes applied meanwhile
    // survive the failure.
    GroupTodoState failed = state();
    failed.isLoading = false;
    failed.errorKey = errorKey;
    setState(std::move(failed));
}

bool GroupTodoNotifier::beginMutation()
{
    // Nothing suspends between this test and setting the flag, so two calls on the same thread
    // cannot both pass on one idle state. A caller that gets true must end with isMutating false,
    // through failMutation or its own final state.
    if (state().isMutating) {
        return false;
    }
    GroupTodoState mutating = state();
    mutating.isMutating = true;
    mutating.errorKey.reset();
    setState(std::move(mutating));
    return true;
}

void GroupTodoNotifier::failMutation(std::exception_ptr failure, const QString& logText)
{
    GroupTodoState failed = state();
    failed.isMutating = false;
    try {
        // A GroupTodoException brings its own message key and is not logged here; other failures
        // are logged and get the general key. The items stay as they were.
        std::rethrow_exception(failure);
    } catch (const GroupTodoException& error) {
        failed.errorKey = error.messageKey();
    } catch (const std::exception& error) {
        AppLogger::e(logText, error, LogStackTrace::current());
        failed.errorKey = kRequestFailed;
    } catch (...) {
        AppLogger::e(logText, {}, LogStackTrace::current());
        failed.errorKey = kRequestFailed;
    }
    setState(std::move(failed));
}

QCoro::Task<bool> GroupTodoNotifier::addTodoFromMessage(QDateTime createdAt,
                                                        std::optional<QString> sourceMessageId,
                                                        std::optional<qint64> sourceMessageSeq,
                                                        QString title)
{
    QPointer self(this);
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty()) {
        co_return false;
    }
    // During a load this starts and awaits a further load, then goes on whether or not that one
    // succeeded. The busy check follows it because another change may have begun during the wait.
    if (state().isLoading) {
        co_await load();
        if (!self) {
            co_return false;
        }
    }
    if (!beginMutation()) {
        co_return false;
    }
    GroupTodoRepository& repository = ref().read(groupTodoRepositoryProvider);
    std::optional<GroupTodoItem> created;
    std::exception_ptr failure;
    try {
        created = co_await repository.createTodo(m_conversationId, createdAt, sourceMessageId,
                                                 sourceMessageSeq, trimmed);
    } catch (...) {
        failure = std::current_exception();
    }
    // If the holder is gone, the answer still tells whether the backend made the to-do; a failure
    // is then reported as false instead of thrown.
    if (!self) {
        co_return created.has_value();
    }
    if (failure) {
        failMutation(failure, QStringLiteral("Add group todo failed"));
        std::rethrow_exception(failure);
    }
    noteChangeDuringLoad(ownChange(GroupTodoSyncAction::created, m_conversationId, *created));
    GroupTodoState added = state();
    // The backend's event for this to-do may have come in before its answer.
    if (!lists(added.items, created->id)) {
        added.items.prepend(*created);
    }
    added.isLoading = false;
    added.isMutating = false;
    added.total = added.items.size();
    added.activeCount = GroupTodoState::countActive(added.items);
    setState(std::move(added));
    co_return true;
}

QCoro::Task<void> GroupTodoNotifier::completeTodo(QString todoId)
{
    QPointer self(this);
    if (!beginMutation()) {
        co_return;
    }
    GroupTodoRepository& repository = ref().read(groupTodoRepositoryProvider);
    std::optional<GroupTodoItem> updated;
    std::exception_ptr failure;
    try {
        updated = co_await repository.completeTodo(m_conversationId, todoId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        failMutation(failure, QStringLiteral("Complete group todo failed"));
        std::rethrow_exception(failure);
    }
    noteChangeDuringLoad(ownChange(GroupTodoSyncAction::completed, m_conversationId, *updated));
    GroupTodoState completed = state();
    // The backend's own copy of the to-do replaces the listed one. The total stays as it is,
    // because completing does not change the list's length.
    replaceById(completed.items, *updated);
    completed.isMutating = false;
    completed.activeCount = GroupTodoState::countActive(completed.items);
    setState(std::move(completed));
}

QCoro::Task<void> GroupTodoNotifier::deleteTodo(QString todoId)
{
    QPointer self(this);
    if (!beginMutation()) {
        co_return;
    }
    GroupTodoRepository& repository = ref().read(groupTodoRepositoryProvider);
    std::exception_ptr failure;
    try {
        co_await repository.deleteTodo(m_conversationId, todoId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        failMutation(failure, QStringLiteral("Delete group todo failed"));
        std::rethrow_exception(failure);
    }
    // An id is enough here, as replaying a deletion uses nothing else of the to-do.
    GroupTodoItem removed;
    removed.id = todoId;
    noteChangeDuringLoad(ownChange(GroupTodoSyncAction::deleted, m_conversationId, removed));
    GroupTodoState deleted = state();
    removeById(deleted.items, todoId);
    deleted.isMutating = false;
    deleted.total = deleted.items.size();
    deleted.activeCount = GroupTodoState::countActive(deleted.items);
    setState(std::move(deleted));
}

void GroupTodoNotifier::clearError()
{
    // Without this return, clearing an absent error would set an unchanged state.
    if (!state().errorKey) {
        return;
    }
    GroupTodoState cleared = state();
    cleared.errorKey.reset();
    setState(std::move(cleared));
}

void GroupTodoNotifier::noteChangeDuringLoad(const GroupTodoSyncMessage& change)
{
    // Only a finishing load empties this list, and a load started later asks the backend after the
    // change, so with none running there is nothing to keep.
    if (m_runningLoads > 0) {
        m_changesDuringLoads.append(change);
    }
}

void GroupTodoNotifier::applySyncMessage(const GroupTodoSyncMessage& sync)
{
    const QString ownUserId = ref().read(authProvider).state().userOrEmpty().id;
    if (!conversationSyncMatches(ownUserId, m_conversationId, sync.conversationId)) {
        return;
    }
    // Noted even if the list below already has the change: a created to-do listed here may still
    // be missing from the answer of a load that is under way.
    noteChangeDuringLoad(sync);
    GroupTodoState next = state();
    if (applyTodoChange(next, sync)) {
        setState(std::move(next));
    }
}
