#pragma once

#include "localserver/im/op_router.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace localserver {
class Database;
}

namespace localserver::im {

class ImSession;

// The requests read in one turn of the event loop run together in one transaction, each in a
// savepoint of its own (a request that fails leaves nothing behind), and are answered, in the
// order they were read, once that transaction is on disk: one sync for many acknowledgements.
//
// One session cannot hold the others up: a turn runs at most kPerSessionPerTurn of its requests
// (the rest wait for the next turn, in order), none while the session's earlier answers wait
// unsent above ImSession::kMaxUnsentBytes, and a session with more than kMaxWaitingPerSession
// requests waiting is closed.
class GroupCommit : public QObject {
    Q_OBJECT

public:
    using Run = std::function<OpResult(ImSession&, const QString& op, const QJsonObject& params)>;
    // After a request's answer went out; `ok` when it succeeded.
    using Answered = std::function<void(ImSession&, bool ok)>;

    static constexpr int kPerSessionPerTurn = 8;
    static constexpr int kMaxWaitingPerSession = 256;
    // How soon a turn is tried again when every waiting request belongs to a session whose
    // answers have not been taken yet.
    static constexpr int kBlockedRetryMs = 10;

    GroupCommit(Database& database, Run run, Answered answered, QObject* parent = nullptr);

    void request(ImSession& session, const QJsonValue& id, const QString& op,
                 const QJsonObject& params);
    // An answer known without running anything (a malformed frame); it keeps its place among
    // the session's answers.
    void answer(ImSession& session, const QJsonValue& id, int code, const QString& desc);

private:
    struct Item {
        QPointer<ImSession> session;
        QJsonValue id;
        QString op;
        QJsonObject params;
        std::optional<OpResult> result;
        bool ran = false;
    };

    void enqueue(Item item);
    void schedule(int delayMs = 0);
    void runAll();
    // Takes this turn's share of the waiting requests; the others stay, in order.
    QList<Item> takeTurn();
    OpResult runOne(Item& item);
    void answerAll(QList<Item>& items, bool committed);

    Database& m_database;
    Run m_run;
    Answered m_answered;
    QList<Item> m_items;
    QHash<ImSession*, int> m_waiting;
    bool m_scheduled = false;
};

} // namespace localserver::im
