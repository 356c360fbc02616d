/*
 * Collects requests as they arrive, runs a share of them on a later pass through the event loop,
 * and answers once the outcome of the shared transaction is known. Requests and ready-made answers
 * enter one queue through enqueue(); runAll() takes a turn from it, runs each request in a nested
 * transaction and leaves the answers to a callback at the transaction's end. An exception in one
 * request becomes that request's failure, while a failed batch turns its successes into failures.
 */
#include "localserver/im/group_commit.h"

#include "im/im_codes.h"
#include "localserver/core/database.h"
#include "localserver/core/server_log.h"
#include "localserver/im/im_session.h"

#include <QTimer>

namespace localserver::im {

namespace {

OpResult storageFailure()
{
    return OpRouter::fail(::im::code::kLocalStoreError,
                          QStringLiteral("the IM service could not complete the operation"));
}

} // namespace

GroupCommit::GroupCommit(Database& database, Run run, Answered answered, QObject* parent)
    : QObject(parent)
    , m_database(database)
    , m_run(std::move(run))
    , m_answered(std::move(answered))
{}

void GroupCommit::request(ImSession& session, const QJsonValue& id, const QString& op,
                          const QJsonObject& params)
{
    enqueue({&session, id, op, params, std::nullopt});
}

void GroupCommit::answer(ImSession& session, const QJsonValue& id, int code, const QString& desc)
{
    // The result is already set, so runAll() does not run the item. As it never counts as run, a
    // failed commit leaves its code alone and m_answered is not called for it.
    enqueue({&session, id, {}, {}, OpRouter::fail(code, desc)});
}

void GroupCommit::enqueue(Item item)
{
    ImSession* session = item.session;
    if (session->isClosing()) {
        return;
    }
    // The count includes this request, so the 257th one waiting closes the session.
    if (++m_waiting[session] > kMaxWaitingPerSession) {
        qCWarning(lcServer) << "IM session of" << session->userId() << "closed: more than"
                            << kMaxWaitingPerSession << "requests waiting";
        session->abandon();
        return;
    }
    m_items.append(std::move(item));
    schedule();
}

void GroupCommit::schedule(int delayMs)
{
    // One pending run serves everything queued until then. A request arriving during a delayed
    // retry waits for that timer too.
    if (m_scheduled) {
        return;
    }
    m_scheduled = true;
    if (delayMs > 0) {
        QTimer::singleShot(delayMs, this, &GroupCommit::runAll);
        return;
    }
    // Queued behind the frames already read in this turn, so they all join one transaction.
    QMetaObject::invokeMethod(this, &GroupCommit::runAll, Qt::QueuedConnection);
}

QList<GroupCommit::Item> GroupCommit::takeTurn()
{
    QList<Item> turn;
    QList<Item> later;
    QHash<ImSession*, int> taken;
    // The counts are rebuilt from the requests that stay, which also drops the keys of sessions
    // that are gone.
    m_waiting.clear();
    for (Item& item : m_items) {
        ImSession* session = item.session;
        if (!session || session->isClosing()) {
            continue;
        }
        int& count = taken[session];
        // Once one of a session's requests waits, all its later ones do, to keep their order.
        if (count < 0 || count >= kPerSessionPerTurn ||
            session->unsentBytes() > ImSession::kMaxUnsentBytes) {
            // The value -1 marks the session as held back for this turn. With ten requests
            // waiting, eight run, the ninth sets the mark and the tenth follows it, leaving a
            // waiting count of 2.
            count = -1;
            ++m_waiting[session];
            later.append(std::move(item));
            continue;
        }
        ++count;
        turn.append(std::move(item));
    }
    m_items = std::move(later);
    return turn;
}

OpResult GroupCommit::runOne(Item& item)
{
    try {
        Transaction unit(m_database);
        OpResult result = m_run(*item.session, item.op, item.params);
        // A failed result skips the commit, so whatever the operation wrote before failing is
        // undone while the other requests of the batch stand.
        if (result.ok()) {
            unit.commit();
        }
        return result;
    } catch (const std::exception& failure) {
        qCWarning(lcServer) << "IM operation" << item.op << "failed:" << failure.what();
        return storageFailure();
    }
}

void GroupCommit::runAll()
{
    // Cleared before the work, so requests queued while it runs can schedule the next turn.
    m_scheduled = false;
    // Shared ownership, because inside an outer transaction the callback below runs after this
    // function has returned.
    auto items = std::make_shared<QList<Item>>(takeTurn());
    if (!m_items.isEmpty()) {
        // When every waiting session is blocked, trying again at once would only spin the event
        // loop, so the retry is delayed.
        schedule(items->isEmpty() ? kBlockedRetryMs : 0);
    }
    if (items->isEmpty()) {
        return;
    }
    bool registered = false;
    try {
        Transaction batch(m_database);
        for (Item& item : *items) {
            // An earlier request of the batch may have ended this session, so the pointer is
            // checked again.
            if (!item.result && item.session) {
                item.result = runOne(item);
                item.ran = true;
            }
        }
        // Answered once the batch is on disk: after the outermost commit, which is this one
        // unless the loop was entered inside somebody else's transaction.
        m_database.atEnd([this, items](bool committed) { answerAll(*items, committed); });
        registered = true;
        batch.commit();
    } catch (const std::exception& failure) {
        qCWarning(lcServer) << "IM commit of" << items->size()
                            << "requests failed:" << failure.what();
        // Once the callback is registered, it delivers the answers for a failed commit as well;
        // answering here too would send them twice.
        if (!registered) {
            answerAll(*items, false);
        }
    }
}

void GroupCommit::answerAll(QList<Item>& items, bool committed)
{
    for (Item& item : items) {
        if (!item.session) {
            continue;
        }
        // An item without a result was not reached before the batch failed, and gets the storage
        // failure.
        OpResult result = item.result.value_or(storageFailure());
        // A success is withdrawn when the commit failed. A request that had failed by itself keeps
        // its own code.
        if (item.ran && result.ok() && !committed) {
            result = storageFailure();
        }
        item.session->answer(item.id, result.code, result.desc,
                             result.data.value_or(QJsonObject{}));
        if (item.ran) {
            m_answered(*item.session, result.ok());
        }
    }
}

} // namespace localserver::im
