/*
 * Backs the fake managers with shared bookkeeping: a gate that logs a call and may refuse it,
 * lookups that hand out pointers into the stored data, and a way to post work to the event loop.
 */
#include "im/fake_im_state.h"

#include "im/im_codes.h"

#include <QDateTime>

namespace im {

qint64 FakeImState::currentTime() const
{
    return now > 0 ? now : QDateTime::currentSecsSinceEpoch();
}

std::optional<ImResult<void>> FakeImState::enter(const QString& op, bool needsLogin)
{
    calls.append(op);
    if (auto it = failures.find(op); it != failures.end()) {
        // Copied before the entry can be erased, since the answer still needs its code and text.
        // With `remaining` 2, the first call leaves 1 and the second erases the entry; -1 is not
        // counted down.
        const Failure failure = *it;
        if (it->remaining > 0 && --it->remaining == 0) {
            failures.erase(it);
        }
        return ImResult<void>::failure(failure.code, failure.desc);
    }
    if (needsLogin && appId < 1) {
        return ImResult<void>::failure(code::kNotInitialized,
                                       QStringLiteral("SDK not initialised"));
    }
    if (needsLogin && status != LoginStatus::LoggedIn) {
        return ImResult<void>::failure(code::kNotLoggedIn, QStringLiteral("not logged in"));
    }
    return std::nullopt;
}

ConversationRecord* FakeImState::conversation(const QString& conversationID)
{
    for (auto& record : conversations) {
        if (record.conversationID == conversationID) {
            // Points into the list itself, so it must not be kept across a change to
            // `conversations`.
            return &record;
        }
    }
    return nullptr;
}

MessageRecord* FakeImState::findMessage(const QString& id)
{
    if (id.isEmpty()) {
        return nullptr;
    }
    for (auto& list : history) {
        for (auto& message : list) {
            if (message.msgID == id) {
                return &message;
            }
        }
    }
    // A separate pass, so a server id match in any conversation wins over a client id match.
    for (auto& list : history) {
        for (auto& message : list) {
            if (message.isSelf && message.id == id) {
                return &message;
            }
        }
    }
    return nullptr;
}

void fakeQueue(QObject* context, std::function<void()> call)
{
    QMetaObject::invokeMethod(context, std::move(call), Qt::QueuedConnection);
}

} // namespace im
