/*
 * Shows a group's to-dos from the notifier found by the conversation id, and passes reloading,
 * completing and deleting on to it. attached() sets the formatter and the subscription, and
 * follow() copies each new state into the list model. The list and any error come back through
 * that subscription, which is why the two tasks swallow exceptions. m_swiped holds the ids whose
 * cards are hidden while their delete runs.
 */
#include "group_todo_page_state.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "features/chat/models/group_todo_exception.h"
#include "features/chat/providers/group_todo_notifier.h"
#include "features/chat/utils/group_todo_format.h"
#include "features/chat_info/presentation/models/todo_list_model.h"

#include <QTimer>

GroupTodoPageState::GroupTodoPageState(QObject* parent)
    : ChatSidePageState(parent)
    , m_todos(std::make_unique<TodoListModel>())
{}

GroupTodoPageState::~GroupTodoPageState() = default;

QAbstractItemModel* GroupTodoPageState::todos() const
{
    return m_todos.get();
}

QString GroupTodoPageState::conversationId() const
{
    return target().conversationId();
}

void GroupTodoPageState::attached()
{
    if (!hasTarget()) {
        return;
    }
    ProviderContainer* container = m_container;
    // Captures the container and not a locale, so each call formats in the language set at that
    // moment.
    m_todos->setMetaFormatter([container](const GroupTodoItem& item) {
        const QLocale locale = container->read(localeProvider).state();
        return formatGroupTodoMeta(item, AppLocalizations::of(locale), locale.bcp47Name());
    });
    m_subscription = container->listen(
        groupTodoProvider(conversationId()),
        [this](const GroupTodoState& previous, const GroupTodoState& next) {
            follow();
            // Compared with the previous key, so another change of a state that still holds the
            // same error gives no second toast.
            if (next.errorKey && next.errorKey != previous.errorKey) {
                // After the frame, as the change that set it may still be on its way.
                QTimer::singleShot(0, this, [this] {
                    // `this` is also the timer's context object, so the call is dropped if the
                    // page is destroyed first.
                    if (!m_container) {
                        return;
                    }
                    GroupTodoNotifier& holder =
                        m_container->read(groupTodoProvider(conversationId()));
                    // Read afresh, as the error may have been cleared or replaced since the timer
                    // was set.
                    if (holder.state().errorKey) {
                        Q_EMIT toastError(texts().errorMessage(*holder.state().errorKey));
                        // Without this the same error raised again would equal the previous key
                        // and give no toast.
                        holder.clearError();
                    }
                });
            }
        });
    follow();
}

void GroupTodoPageState::follow()
{
    const GroupTodoState& state = m_container->read(groupTodoProvider(conversationId())).state();
    m_todos->follow(state.items);
    // Set again with each new list, so a swiped card stays hidden when an unrelated change
    // arrives.
    m_todos->setBusyKeys(m_swiped);
    Q_EMIT changed();
}

QString GroupTodoPageState::title() const
{
    const qint64 count =
        m_container && hasTarget()
            ? m_container->read(groupTodoProvider(conversationId())).state().totalCount()
            : 0;
    return text("groupTodoPageTitle").arg(count);
}

GroupTodoPageState::Body GroupTodoPageState::body() const
{
    if (!m_container || !hasTarget()) {
        return Body::Loading;
    }
    const GroupTodoState& state = m_container->read(groupTodoProvider(conversationId())).state();
    // Loading comes before the items: the spinner shows even when to-dos are held.
    if (state.isLoading) {
        return Body::Loading;
    }
    return state.items.isEmpty() ? Body::Empty : Body::List;
}

void GroupTodoPageState::refresh()
{
    if (m_container && hasTarget()) {
        m_container->read(groupTodoProvider(conversationId())).refresh();
    }
}

void GroupTodoPageState::complete(const QString& todoId)
{
    // The task takes the id by value, because the caller's string need not outlive this call.
    completeTask(todoId);
}

void GroupTodoPageState::remove(const QString& todoId)
{
    removeTask(todoId, false);
}

bool GroupTodoPageState::swipeAway(const QString& todoId)
{
    // removeTask() checks isMutating too, but the swipe needs its answer at once, before the task
    // has an outcome.
    if (!m_container || !hasTarget() ||
        m_container->read(groupTodoProvider(conversationId())).state().isMutating) {
        return false;
    }
    // The coroutine runs up to its first wait before returning, so the card is already hidden when
    // the swipe gets true.
    removeTask(todoId, true);
    return true;
}

QCoro::Task<void> GroupTodoPageState::completeTask(QString todoId)
{
    if (!m_container || !hasTarget()) {
        co_return;
    }
    try {
        GroupTodoNotifier& holder = m_container->read(groupTodoProvider(conversationId()));
        QCoro::Task<void> completing = holder.completeTodo(todoId);
        co_await std::move(completing);
    } catch (...) {
        // The holder put the failure's key into its state; the toast comes from there.
    }
}

QCoro::Task<void> GroupTodoPageState::removeTask(QString todoId, bool swiped)
{
    if (!m_container || !hasTarget()) {
        co_return;
    }
    QPointer self(this);
    GroupTodoNotifier& holder = m_container->read(groupTodoProvider(conversationId()));
    // Another change runs: the holder drops this one, so the card stays.
    if (holder.state().isMutating) {
        co_return;
    }
    // Only a swipe hides the card early; after remove() it stays until the holder's list changes.
    if (swiped) {
        m_swiped.insert(todoId);
        m_todos->setBusyKeys(m_swiped);
    }
    try {
        QCoro::Task<void> deleting = holder.deleteTodo(todoId);
        co_await std::move(deleting);
    } catch (...) {
        // As for completing: the toast comes from the holder's error key.
    }
    // The page is checked first because m_swiped belongs to it. For a delete without a swipe the
    // set normally has no such id and the model is left alone; after a failed swipe, taking the id
    // out shows the card again.
    if (self && m_swiped.remove(todoId)) {
        m_todos->setBusyKeys(m_swiped);
    }
}
