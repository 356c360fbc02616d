/*
 * Drives the group to-do repository as a client of a local server that runs inside the test
 * process, and compares what the repository returns with what the server holds. Before each test
 * row, init() starts a backend, has the admin service make a group and signs in its creator;
 * cleanup() takes repository and backend down again. Repository calls are coroutine tasks:
 * waitForTask() turns them into a value or an exception, and failureOf() turns the exception into
 * its message key. Stored state is checked around the repository, through the raw client or the
 * database, and side effects through the captured log.
 */
#include "app/core/logger/captured_log.h"
#include "features/chat/data/group_todo_repository.h"
#include "features/chat/models/group_todo_exception.h"
#include "localserver/core/database.h"
#include "localserver/core/server_context.h"
#include "localserver/im/im_admin.h"
#include "support/local_server_api.h"
#include "support/wait_for_task.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

namespace {

// Nothing here registers these users, so the server must already know them. An id and the phone of
// the same name have to belong to one account: the group is made by id, while sign-in goes by
// phone.
const QString kWang = QStringLiteral("u1000001");
const QString kAnna = QStringLiteral("u1000002");
const QString kWangPhone = QStringLiteral("+8613800138001");
const QString kAnnaPhone = QStringLiteral("+79161234567");
const QString kEmilyPhone = QStringLiteral("+12025550123");
// The placeholder stays unfilled on purpose: the fault is registered for the route template, not
// for the path of one conversation.
const QString kListRoute = QStringLiteral("/api/app/v1/conversations/{conversationId}/todos");

} // namespace

// The to-do client against the local server: what it sends, what it reads back, and how each
// refusal and unreadable answer becomes a message key.
class GroupTodoRepositoryTest : public QObject {
    Q_OBJECT

private:
    // The repository is built from the backend's api and tokens, so it is declared second: members
    // are destroyed in reverse order, and the repository goes first even if cleanup() did not run.
    std::unique_ptr<LocalServerApi> m_backend;
    std::unique_ptr<GroupTodoRepository> m_repository;
    // Wang and Anna are members; Emily is not.
    QString m_conversation;

    // Turns the outcome into one string, so that a test can compare it with a key in a single
    // QCOMPARE. A call that unexpectedly works shows up as "succeeded" in the mismatch. Exceptions
    // of other types are not caught and reach the test.
    template <class T> QString failureOf(QCoro::Task<T> task)
    {
        try {
            waitForTask(std::move(task));
        } catch (const GroupTodoException& error) {
            return error.messageKey();
        }
        return QStringLiteral("succeeded");
    }

    // The creation time is fixed at 2026-05-01 08:30 UTC, so a test can compare createdAt exactly.
    // The to-do goes into m_conversation under whoever is signed in, who must therefore be a
    // member.
    GroupTodoItem create(const QString& title, std::optional<QString> sourceId = std::nullopt,
                         std::optional<qint64> sourceSeq = std::nullopt)
    {
        return waitForTask(m_repository->createTodo(
            m_conversation, QDateTime(QDate(2026, 5, 1), QTime(8, 30), Qt::UTC), sourceId,
            sourceSeq, title));
    }

    // Reads the stored record as raw JSON, past the repository's own parsing. The request carries
    // a token obtained for kWang, a member, so the lookup does not depend on who the repository is
    // signed in as. An id that is not in the list gives an empty object.
    QJsonObject serverItem(const QString& id)
    {
        const QString token = m_backend->signInToken(kWangPhone);
        const auto listed =
            m_backend->client.get(u"/conversations/" + m_conversation + u"/todos", {}, token);
        for (const QJsonValue item : listed.data().value("items").toArray()) {
            if (item.toObject().value("id").toString() == id) {
                return item.toObject();
            }
        }
        return {};
    }

private Q_SLOTS:
    // Later calls to install() are how the tests get at this same log, to clear or search it.
    void initTestCase() { CapturedLog::install(); }

    // The group comes from the admin service, so no repository call is needed before the test
    // itself. Its id has to exist before m_conversation can be formed: "group_" plus the id that
    // createGroup() returned.
    void init()
    {
        m_backend = std::make_unique<LocalServerApi>();
        QVERIFY2(m_backend->isReady(), qPrintable(m_backend->errorString()));
        m_repository = std::make_unique<GroupTodoRepository>(m_backend->api, m_backend->tokens);
        ::im::CreateGroupParams group;
        group.groupName = QStringLiteral("Team");
        group.initialMembers = {{kAnna}};
        auto* admin = m_backend->server().context().services().find<localserver::im::ImAdmin>();
        const auto created = admin->createGroup(kWang, group);
        QVERIFY(created.ok());
        m_conversation = u"group_" + *created.data;
        m_backend->signIn(kWangPhone);
        // Cleared last, so that lines logged during the setup cannot satisfy or break a test's log
        // check.
        CapturedLog::install().clear();
    }

    // Reverse order of init(): the repository goes before the backend whose api and tokens it was
    // given.
    void cleanup()
    {
        m_repository.reset();
        m_backend.reset();
    }

    // Follows one to-do through its life with two members: kWang creates it, then kAnna completes,
    // lists and deletes it.
    void createdCompletedAndDeletedToDosComeBackAsTheBackendKeepsThem()
    {
        const GroupTodoItem created =
            create(QStringLiteral("  Book the room \n"), QStringLiteral("m-1"), 12);
        QCOMPARE(created.title, QStringLiteral("Book the room"));
        QCOMPARE(created.createdAt, QDateTime(QDate(2026, 5, 1), QTime(8, 30), Qt::UTC));
        QCOMPARE(created.creatorName, QStringLiteral("王小明"));
        QVERIFY(!created.isCompleted);
        QCOMPARE(serverItem(created.id).value("source_message_id").toString(),
                 QStringLiteral("m-1"));
        QCOMPARE(serverItem(created.id).value("source_message_seq").toInt(), 12);

        // From here on the caller is not the creator, so the checks below also show that another
        // member may complete and delete the to-do.
        m_backend->signIn(kAnnaPhone);
        const GroupTodoItem completed =
            waitForTask(m_repository->completeTodo(m_conversation, created.id));
        QVERIFY(completed.isCompleted);
        QVERIFY(completed.completedAt.has_value());
        QCOMPARE(completed.id, created.id);

        const GroupTodoListResult listed = waitForTask(m_repository->fetchList(m_conversation));
        // The listed item must equal the one completeTodo() returned, field for field as its
        // operator== sees it. A completed to-do still counts in total (1) but no longer in
        // activeCount (0).
        QCOMPARE(listed.items, QList<GroupTodoItem>({completed}));
        QCOMPARE(listed.total, 1);
        QCOMPARE(listed.activeCount, 0);

        QCOMPARE(waitForTask(m_repository->deleteTodo(m_conversation, created.id)), created.id);
        QCOMPARE(waitForTask(m_repository->fetchList(m_conversation)).items.size(), 0);
        // No sync line may appear, since create, complete and delete each changed something. The
        // whole log is printed on failure to show which call complained.
        QVERIFY2(!CapturedLog::install().contains(QStringLiteral("Group todo IM sync")),
                 qPrintable(CapturedLog::install().text()));
    }

    // The id and the sequence are dropped independently: "m-1" with 0 or -4 still sends the id,
    // while an empty id with 0 sends neither.
    void sourceFieldsAreLeftOutWhenNotGiven_data()
    {
        QTest::addColumn<QString>("sourceId");
        QTest::addColumn<qint64>("sourceSeq");
        QTest::newRow("zero sequence") << "m-1" << qint64(0);
        QTest::newRow("negative sequence") << "m-1" << qint64(-4);
        QTest::newRow("empty id") << "" << qint64(0);
    }

    void sourceFieldsAreLeftOutWhenNotGiven()
    {
        QFETCH(QString, sourceId);
        QFETCH(qint64, sourceSeq);
        // The backend refuses a sequence below 1, so sending one would fail the call.
        const GroupTodoItem created = create(QStringLiteral("x"), sourceId, sourceSeq);
        const QJsonObject stored = serverItem(created.id);
        QVERIFY(!stored.contains("source_message_seq"));
        QCOMPARE(stored.contains("source_message_id"), !sourceId.isEmpty());
    }

    // Makes 101 open to-dos and one more that is then completed, 102 in total. The list stops at
    // 100 items, yet total says 102 and activeCount 101, so the counts cover the whole group and
    // not just the returned items. The single completed to-do is the newest, so finding it first
    // also shows the order.
    void theListCarriesCompletedToDosAndAtMostOneHundred()
    {
        for (int i = 0; i < 101; ++i) {
            create(QStringLiteral("t%1").arg(i));
        }
        const GroupTodoItem newest = create(QStringLiteral("newest"));
        waitForTask(m_repository->completeTodo(m_conversation, newest.id));
        const GroupTodoListResult listed = waitForTask(m_repository->fetchList(m_conversation));
        QCOMPARE(listed.items.size(), 100);
        QVERIFY(listed.items.first().isCompleted);
        QCOMPARE(listed.total, 102);
        QCOMPARE(listed.activeCount, 101);
    }

    void refusalsBecomeMessageKeys_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QString>("todoId");
        QTest::addColumn<QString>("key");
        QTest::newRow("not a member") << kEmilyPhone << ""
                                      << ""
                                      << "errorUnauthorized";
        QTest::newRow("one-to-one chat") << kWangPhone << "c2c_u1000002"
                                         << ""
                                         << "errorInvalidRequest";
        QTest::newRow("unknown group") << kWangPhone << "group_nope"
                                       << ""
                                       << "errorRequestFailed";
        QTest::newRow("unknown to-do") << kWangPhone << ""
                                       << "todo_unknown"
                                       << "errorRequestFailed";
        // Put into the path unescaped, the dots would lead to another route. The id has to end
        // like any unknown to-do instead.
        QTest::newRow("id leaving its path segment") << kWangPhone << ""
                                                     << "../../todos"
                                                     << "errorRequestFailed";
    }

    void refusalsBecomeMessageKeys()
    {
        QFETCH(QString, phone);
        QFETCH(QString, conversation);
        QFETCH(QString, todoId);
        QFETCH(QString, key);
        m_backend->signIn(phone);
        const QString id = conversation.isEmpty() ? m_conversation : conversation;
        if (todoId.isEmpty()) {
            QCOMPARE(failureOf(m_repository->fetchList(id)), key);
            QCOMPARE(failureOf(m_repository->createTodo(id, QDateTime::currentDateTimeUtc(),
                                                        std::nullopt, std::nullopt, "x")),
                     key);
        } else {
            QCOMPARE(failureOf(m_repository->completeTodo(id, todoId)), key);
            QCOMPARE(failureOf(m_repository->deleteTodo(id, todoId)), key);
        }
        // Signs in as a member again, because the row's user may not be allowed to read the group.
        // A total of 0 shows that the refused creation left nothing behind.
        m_backend->signIn(kWangPhone);
        QCOMPARE(waitForTask(m_repository->fetchList(m_conversation)).total, 0);
    }

    void withoutATokenNothingIsSent()
    {
        m_backend->useToken({});
        // A request that reached the server would use up this fault.
        QVERIFY(m_backend->client
                    .dev("POST", "/__dev/faults",
                         {{"method", "*"},
                          {"path", kListRoute},
                          {"status", 503},
                          {"code", "SERVICE_UNAVAILABLE"},
                          {"message", "refused"},
                          {"count", 1}})
                    .isOk());
        QCOMPARE(failureOf(m_repository->fetchList(m_conversation)),
                 QStringLiteral("errorUnauthorized"));
        QCOMPARE(failureOf(m_repository->createTodo(m_conversation, QDateTime::currentDateTimeUtc(),
                                                    std::nullopt, std::nullopt, "x")),
                 QStringLiteral("errorUnauthorized"));
        QCOMPARE(
            m_backend->client.dev("GET", "/__dev/faults").data().value("items").toArray().size(),
            1);
    }

    void anUnreadableToDoFailsTheWholeList()
    {
        create(QStringLiteral("fine"));
        // Writes a creation time that is no date straight into the table, which the repository
        // itself could not send. The one bad item must fail the call rather than be left out of
        // the list.
        m_backend->server().context().database().exec(
            QStringLiteral("UPDATE todo_items SET created_at = 'soon' WHERE title = 'fine'"));
        QCOMPARE(failureOf(m_repository->fetchList(m_conversation)),
                 QStringLiteral("errorRequestFailed"));
        QVERIFY(CapturedLog::install().contains(QStringLiteral("Fetch group todos failed")));
    }

    // Completing a to-do twice is no error for the caller: the second call returns the completed
    // item, and the missing notification appears in the log alone.
    void aChangeThatToldNobodyIsOnlyLogged()
    {
        const GroupTodoItem created = create(QStringLiteral("x"));
        waitForTask(m_repository->completeTodo(m_conversation, created.id));
        // Has to be checked before the second completion, because the log keeps its lines until
        // the next init().
        QVERIFY(!CapturedLog::install().contains(QStringLiteral("Group todo IM sync")));
        // Completing again changes nothing, so the backend sends no event.
        const GroupTodoItem again =
            waitForTask(m_repository->completeTodo(m_conversation, created.id));
        QVERIFY(again.isCompleted);
        QVERIFY(CapturedLog::install().contains(
            QStringLiteral("Group todo IM sync failed for complete: the to-do was already "
                           "completed; nothing was sent")));
    }
};

// Runs on a QCoreApplication, without a GUI, which supplies the event loop the tasks need. The
// .moc include below is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(GroupTodoRepositoryTest)
#include "tst_group_todo_repository.moc"
