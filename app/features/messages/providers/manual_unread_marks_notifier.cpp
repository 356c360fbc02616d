#include "features/messages/providers/manual_unread_marks_notifier.h"

#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/messages/data/manual_unread_mark_storage.h"

#include <QPointer>

const Provider<ManualUnreadMarksNotifier>
    manualUnreadMarksProvider(QStringLiteral("manualUnreadMarks"),
                              [](Ref&) { return std::make_unique<ManualUnreadMarksNotifier>(); },
                              {.sessionScoped = true});

namespace {

QString userIdOf(const AuthState& state)
{
    return state.user() ? state.user()->id : QString();
}

// Runs a restore without a caller; a store that cannot be read leaves the marks as they are.
QCoro::Task<void> runDetached(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Failed to restore manual unread marks"), error);
    }
}

} // namespace

QSet<QString> ManualUnreadMarksNotifier::build(Ref& ref)
{
    m_storage = &ref.read(manualUnreadMarkStorageProvider);
    // The holder serves one session: a change of user makes a new one. The restore waits for the
    // build to end, or a read that completes at once would be overwritten by the state the build
    // returns.
    const QString userId = userIdOf(ref.read(authProvider).state());
    QMetaObject::invokeMethod(
        this, [this, userId] { runDetached(restore(userId)); }, Qt::QueuedConnection);
    return {};
}

QCoro::Task<void> ManualUnreadMarksNotifier::restore(QString userId)
{
    QPointer self(this);
    m_userId = userId;
    if (userId.isEmpty()) {
        setState({});
        co_return;
    }
    QSet<QString> marks = co_await m_storage->read(userId);
    if (self && m_userId == userId) {
        setState(std::move(marks));
    }
}

QCoro::Task<void> ManualUnreadMarksNotifier::mark(QString conversationId)
{
    if (conversationId.isEmpty() || state().contains(conversationId)) {
        co_return;
    }
    const QSet<QString> previous = state();
    QSet<QString> next = previous;
    next.insert(conversationId);
    co_await apply(previous, std::move(next));
}

QCoro::Task<void> ManualUnreadMarksNotifier::unmark(QString conversationId)
{
    if (!state().contains(conversationId)) {
        co_return;
    }
    const QSet<QString> previous = state();
    QSet<QString> next = previous;
    next.remove(conversationId);
    co_await apply(previous, std::move(next));
}

QCoro::Task<void> ManualUnreadMarksNotifier::apply(QSet<QString> previous, QSet<QString> next)
{
    QPointer self(this);
    setState(next);
    if (m_userId.isEmpty()) {
        co_return;
    }
    const QString userId = m_userId;
    std::exception_ptr failure;
    try {
        co_await m_storage->save(userId, std::move(next));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return;
    }
    // What could not be stored is not shown either.
    if (self && m_userId == userId) {
        setState(std::move(previous));
    }
    std::rethrow_exception(failure);
}
