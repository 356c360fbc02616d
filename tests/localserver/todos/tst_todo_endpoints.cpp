// The to-do area's rules over HTTP: who may read and change a group's to-dos, the codes of each
// refusal, the events the group is told, paging and bounds, persistence and the demo data.
#include "localserver/accounts/account_fixture.h"
#include "localserver/core/server_context.h"
#include "localserver/im/im_admin.h"
#include "localserver/testing/test_server.h"
#include "localserver/todos/todo_endpoints.h"
#include "localserver/todos/todo_store.h"
#include "support/endpoint_test_bench.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace localserver;
using namespace account_fixture;

namespace {

// Keeps the order of the answer, which the paging test relies on. A refusal without items gives an
// empty list.
QStringList titlesOf(const TestResponse& response)
{
    QStringList titles;
    for (const QJsonValue item : response.data().value(QStringLiteral("items")).toArray()) {
        titles.append(item.toObject().value(QStringLiteral("title")).toString());
    }
    return titles;
}

// Encodes an id for use as a single path segment: a slash inside it becomes %2F instead of
// starting a new segment. Letters, digits, "_" and "-" stay as they are.
QString segment(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// A message without a custom element, or with data that is not a JSON object, gives an empty
// object. The caller's comparison then fails on a missing value rather than on a null pointer.
QJsonObject eventData(const ::im::MessageRecord& message)
{
    const auto* custom = message.elem<::im::CustomElem>();
    return custom ? QJsonDocument::fromJson(custom->data.toUtf8()).object() : QJsonObject();
}

} // namespace

// Each test starts with a fresh group owned by Wang with Anna as a member. The helpers below talk
// to the server over HTTP, while admin() reaches into the same process to create groups and to
// read the messages the backend sent.
class TodoEndpointsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<EndpointTestBench> m_bench;
    // Wang and Anna are members, Emily is not.
    QString m_group;

    // Looked up on every call, so no test holds a reference across a reset or restart of the
    // bench.
    localserver::im::ImAdmin& admin()
    {
        return *m_bench->server().context().services().find<localserver::im::ImAdmin>();
    }
    // Over HTTP the group goes by the id "group_" plus the IM group id, whereas IM messages carry
    // the bare m_group. Mixing up the two makes a lookup or comparison fail.
    QString conversation() const { return QStringLiteral("group_") + m_group; }
    QString todosPath(const QString& conversationId) const
    {
        return QStringLiteral("/conversations/") + segment(conversationId) +
               QStringLiteral("/todos");
    }

    // Creates the group through the admin service, without an HTTP request. The owner is passed
    // apart from the initial members, and a failure gives an empty id, which init() checks.
    QString makeGroup(const QString& owner, const QStringList& members)
    {
        ::im::CreateGroupParams params;
        params.groupName = QStringLiteral("Team");
        for (const QString& member : members) {
            params.initialMembers.append({member});
        }
        const auto created = admin().createGroup(owner, params);
        return created.ok() ? *created.data : QString();
    }

    // An empty conversation id stands for this test's group, so callers name a conversation only
    // when they mean another one.
    TestResponse create(const QString& caller, const QJsonObject& body,
                        const QString& conversationId = {})
    {
        return m_bench->post(
            caller, todosPath(conversationId.isEmpty() ? conversation() : conversationId), body);
    }

    TestResponse createTitled(const QString& caller, const QString& title)
    {
        return create(caller, {{QStringLiteral("title"), title}});
    }

    TestResponse list(const QString& caller, const QUrlQuery& query = {},
                      const QString& conversationId = {})
    {
        return m_bench->get(
            caller, todosPath(conversationId.isEmpty() ? conversation() : conversationId), query);
    }

    // Always goes through this test's group, even if the to-do belongs to another; the test about
    // foreign to-dos depends on that. The body repeats the conversation of the path.
    TestResponse complete(const QString& caller, const QString& todoId)
    {
        return m_bench->post(caller,
                             todosPath(conversation()) + u'/' + segment(todoId) +
                                 QStringLiteral("/complete"),
                             {{QStringLiteral("conversation_id"), conversation()}});
    }

    TestResponse remove(const QString& caller, const QString& todoId)
    {
        return m_bench->del(caller, todosPath(conversation()) + u'/' + segment(todoId));
    }

    // A refusal carries no item, so the id comes out empty.
    static QString idOf(const TestResponse& response)
    {
        return response.data()
            .value(QStringLiteral("item"))
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_bench = std::make_unique<EndpointTestBench>();
        QVERIFY2(m_bench->isRunning(), qPrintable(m_bench->errorString()));
    }

    // Runs before every data row as well, so to-dos and groups of one row do not reach the next.
    // All demo users are signed in, Emily too: her refusals must come from not being a member, not
    // from a missing session.
    void init()
    {
        QVERIFY(m_bench->reset());
        QVERIFY(m_bench->signInDemoUsers());
        m_group = makeGroup(kWangId, {kAnnaId});
        QVERIFY(!m_group.isEmpty());
    }

    // Follows one to-do through its life: created by Wang, completed by Anna, completed again to
    // no effect, deleted by Anna and deleted again in vain. The three real changes each send the
    // group one event; the item in the event must equal the item in the answer.
    void membersChangeToDosAndTheGroupIsToldByTheBackend()
    {
        // Later counts are relative to this one, so messages sent before the test's first change
        // do not matter.
        const qsizetype before = admin().injectedMessages().size();
        // The title is padded with blanks to show that it is stored trimmed, and the time has no
        // milliseconds to show that it is answered in one fixed form: 08:30:00Z becomes
        // 08:30:00.000Z.
        const TestResponse created =
            create(kWangId, {{QStringLiteral("title"), QStringLiteral("  Book the room  ")},
                             {QStringLiteral("created_at"), QStringLiteral("2026-05-01T08:30:00Z")},
                             {QStringLiteral("source_message_id"), QStringLiteral("m-1")},
                             {QStringLiteral("source_message_seq"), 12},
                             {QStringLiteral("conversation_id"), conversation()}});
        QVERIFY2(created.isOk(), created.body.constData());
        const QJsonObject item = created.data().value(QStringLiteral("item")).toObject();
        QCOMPARE(item.value(QStringLiteral("title")).toString(), QStringLiteral("Book the room"));
        QCOMPARE(item.value(QStringLiteral("created_at")).toString(),
                 QStringLiteral("2026-05-01T08:30:00.000Z"));
        QCOMPARE(item.value(QStringLiteral("creator_user_id")).toString(), kWangId);
        QCOMPARE(item.value(QStringLiteral("creator_name")).toString(), QStringLiteral("王小明"));
        QCOMPARE(item.value(QStringLiteral("source_message_seq")).toInt(), 12);
        QVERIFY(!item.value(QStringLiteral("is_completed")).toBool());

        // The event comes from the backend's own account, marked as the service's, to the group.
        QCOMPARE(admin().injectedMessages().size(), before + 1);
        const ::im::MessageRecord event = admin().injectedMessages().last();
        QCOMPARE(event.sender, QString::fromLatin1(localserver::im::ImAdmin::kSystemAccount));
        QCOMPARE(event.groupID, m_group);
        QVERIFY(event.sentByService);
        // The answer names the very message that told the group, so a client can match the two.
        QCOMPARE(created.data().value(QStringLiteral("im_sync_message_id")).toString(),
                 event.msgID);
        const QJsonObject data = eventData(event);
        QCOMPARE(data.value(QStringLiteral("biz")).toString(),
                 QStringLiteral("varmesh.group_todo"));
        QCOMPARE(data.value(QStringLiteral("action")).toString(), QStringLiteral("created"));
        QCOMPARE(data.value(QStringLiteral("conversation_id")).toString(), conversation());
        // The whole object is compared, so a field present in the answer but not in the event
        // would fail here.
        QCOMPARE(data.value(QStringLiteral("todo")).toObject(), item);
        QCOMPARE(data.value(QStringLiteral("operator_user_id")).toString(), kWangId);

        const QString id = idOf(created);
        // Anna did not create this to-do; being a member is enough to complete it, and further
        // down to delete it.
        const TestResponse done = complete(kAnnaId, id);
        QVERIFY2(done.isOk(), done.body.constData());
        const QJsonObject completed = done.data().value(QStringLiteral("item")).toObject();
        QVERIFY(completed.value(QStringLiteral("is_completed")).toBool());
        QCOMPARE(completed.value(QStringLiteral("completed_by_user_id")).toString(), kAnnaId);
        QVERIFY(!completed.value(QStringLiteral("completed_at")).toString().isEmpty());
        QCOMPARE(eventData(admin().injectedMessages().last()).value(QStringLiteral("action")),
                 QStringLiteral("completed"));
        QCOMPARE(eventData(admin().injectedMessages().last())
                     .value(QStringLiteral("operator_name"))
                     .toString(),
                 QStringLiteral("Анна Смирнова"));

        // Completing twice answers the item unchanged and tells nobody.
        const TestResponse again = complete(kWangId, id);
        QVERIFY2(again.isOk(), again.body.constData());
        // The second call comes from Wang, yet the item must still name Anna and her completion
        // time.
        QCOMPARE(again.data().value(QStringLiteral("item")).toObject(), completed);
        QVERIFY(again.data().contains(QStringLiteral("im_sync_error")));
        // Two messages since the start: the creation and the first completion. The repeated
        // completion added none.
        QCOMPARE(admin().injectedMessages().size(), before + 2);

        const TestResponse deleted = remove(kAnnaId, id);
        QVERIFY2(deleted.isOk(), deleted.body.constData());
        QCOMPARE(deleted.data().value(QStringLiteral("deleted_id")).toString(), id);
        const QJsonObject deletedEvent = eventData(admin().injectedMessages().last());
        QCOMPARE(deletedEvent.value(QStringLiteral("action")).toString(),
                 QStringLiteral("deleted"));
        // The deletion event carries the item as it last was, completed state included, since it
        // can no longer be fetched from the list.
        QCOMPARE(deletedEvent.value(QStringLiteral("todo")).toObject(), completed);
        QCOMPARE(list(kWangId).data().value(QStringLiteral("total")).toInt(), 0);
        // Deleting twice is refused, unlike completing twice, which succeeds.
        QCOMPARE(remove(kAnnaId, id).code(), QStringLiteral("TODO_NOT_FOUND"));
    }

    // An empty conversation id again means the test's own group: it does not exist yet when Qt
    // Test collects the rows, so refusals() fills it in. The operation column picks the request to
    // send.
    void refusals_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("conversationId");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");

        const QJsonObject titled{{QStringLiteral("title"), QStringLiteral("x")}};
        // Qt Test copies the row name inside newRow, so the temporary text behind qPrintable in
        // the loop below lives long enough.
        const auto row = [](const char* name, const QString& caller, const char* operation,
                            const QString& conversationId, const QJsonObject& body, int status,
                            const char* code) {
            QTest::newRow(name) << caller << QString::fromLatin1(operation) << conversationId
                                << body << status << QString::fromLatin1(code);
        };
        // The rules on session, membership and kind of conversation hold for each operation alike,
        // which gives 4 times 4 rows. The title makes the body valid for a creation, so that the
        // refusal is not about the body.
        for (const char* operation : {"list", "create", "complete", "delete"}) {
            row(qPrintable(QStringLiteral("non-member ") + QLatin1String(operation)), kEmilyId,
                operation, {}, titled, 403, "FORBIDDEN");
            row(qPrintable(QStringLiteral("no token ") + QLatin1String(operation)), QString(),
                operation, {}, titled, 401, "UNAUTHORIZED");
            // A one-to-one conversation is refused for its kind with 400, even though Wang is
            // signed in.
            row(qPrintable(QStringLiteral("one-to-one ") + QLatin1String(operation)), kWangId,
                operation, QStringLiteral("c2c_") + kAnnaId, titled, 400, "NOT_GROUP_CONVERSATION");
            row(qPrintable(QStringLiteral("unknown group ") + QLatin1String(operation)), kWangId,
                operation, QStringLiteral("group_nope"), titled, 404, "CONVERSATION_NOT_FOUND");
        }
        // The prefix is right but no group id follows, so this counts as an unknown group and not
        // as a malformed request.
        row("empty group id", kWangId, "list", QStringLiteral("group_"), {}, 404,
            "CONVERSATION_NOT_FOUND");
        row("unknown to-do completed", kWangId, "complete", {}, {}, 404, "TODO_NOT_FOUND");
        row("unknown to-do deleted", kWangId, "delete", {}, {}, 404, "TODO_NOT_FOUND");
        // A single blank is a text, but nothing is left of it once trimmed.
        row("blank title", kWangId, "create", {}, {{QStringLiteral("title"), QStringLiteral(" ")}},
            400, "INVALID_REQUEST");
        row("no title", kWangId, "create", {}, {}, 400, "INVALID_REQUEST");
        row("numeric title", kWangId, "create", {}, {{QStringLiteral("title"), 5}}, 400,
            "INVALID_REQUEST");
        // The length is taken from the endpoint's own constant, so the row stays one above the
        // limit when the limit changes.
        row("title too long", kWangId, "create", {},
            {{QStringLiteral("title"), QString(TodoEndpoints::kMaxTitleLength + 1, u'a')}}, 400,
            "INVALID_REQUEST");
        row("unreadable time", kWangId, "create", {},
            {{QStringLiteral("title"), QStringLiteral("x")},
             {QStringLiteral("created_at"), QStringLiteral("soon")}},
            400, "INVALID_REQUEST");
        // Zero is refused while the creation test has 12 accepted: a sequence that is given must
        // be a positive whole number.
        row("sequence zero", kWangId, "create", {},
            {{QStringLiteral("title"), QStringLiteral("x")},
             {QStringLiteral("source_message_seq"), 0}},
            400, "INVALID_REQUEST");
        row("fractional sequence", kWangId, "create", {},
            {{QStringLiteral("title"), QStringLiteral("x")},
             {QStringLiteral("source_message_seq"), 1.5}},
            400, "INVALID_REQUEST");
        row("long source id", kWangId, "create", {},
            {{QStringLiteral("title"), QStringLiteral("x")},
             {QStringLiteral("source_message_id"),
              QString(TodoEndpoints::kMaxSourceMessageIdLength + 1, u'm')}},
            400, "INVALID_REQUEST");
        // The body may repeat the conversation, as the creation test does, but it must then agree
        // with the path.
        row("body names another conversation", kWangId, "create", {},
            {{QStringLiteral("title"), QStringLiteral("x")},
             {QStringLiteral("conversation_id"), QStringLiteral("group_other")}},
            400, "INVALID_REQUEST");
    }

    // One test body for four requests. The body column is sent for creating and completing;
    // listing and deleting have no use for it.
    void refusals()
    {
        QFETCH(QString, caller);
        QFETCH(QString, operation);
        QFETCH(QString, conversationId);
        QFETCH(QJsonObject, body);
        const QString path = todosPath(conversationId.isEmpty() ? conversation() : conversationId);
        const QString todoPath = path + QStringLiteral("/todo_unknown");
        const qsizetype eventsBefore = admin().injectedMessages().size();
        TestResponse response;
        if (operation == u"list") {
            response = m_bench->get(caller, path);
        } else if (operation == u"create") {
            response = m_bench->post(caller, path, body);
        } else if (operation == u"complete") {
            response = m_bench->post(caller, todoPath + QStringLiteral("/complete"), body);
        } else {
            response = m_bench->del(caller, todoPath);
        }
        // QTEST compares with the column of that name, which is why neither column is fetched
        // above. The code comes first because it says more than the status when a row fails.
        QTEST(response.code(), "code");
        QTEST(response.status, "status");
        // A refused request must neither tell the group anything nor leave a to-do behind.
        QCOMPARE(admin().injectedMessages().size(), eventsBefore);
        QCOMPARE(list(kWangId).data().value(QStringLiteral("total")).toInt(), 0);
    }

    void aToDoOfAnotherGroupIsNotFoundThroughThisOne()
    {
        // Wang belongs to both groups, so he passes the membership check on either. What stops him
        // is that the to-do is looked up within the conversation of the path, not by its id alone.
        const QString other = makeGroup(kEmilyId, {kWangId, kAnnaId});
        const TestResponse created =
            create(kEmilyId, {{QStringLiteral("title"), QStringLiteral("Theirs")}},
                   QStringLiteral("group_") + other);
        QVERIFY2(created.isOk(), created.body.constData());
        QCOMPARE(complete(kWangId, idOf(created)).code(), QStringLiteral("TODO_NOT_FOUND"));
        QCOMPARE(remove(kWangId, idOf(created)).code(), QStringLiteral("TODO_NOT_FOUND"));
        // Emily cannot reach this group's list through her own group either.
        QCOMPARE(list(kEmilyId).code(), QStringLiteral("FORBIDDEN"));
    }

    // 105 to-dos are five more than one page may hold, so the first page is full and the second is
    // short.
    void listsPageNewestFirstWithinTheirBounds()
    {
        // Even numbers are created by Anna and odd ones by Wang, so the list must mix creators.
        // The requests follow each other quickly and may share a timestamp; the order must still
        // be that of creation.
        for (int i = 0; i < 105; ++i) {
            QVERIFY(createTitled(i % 2 ? kWangId : kAnnaId, QStringLiteral("t%1").arg(i)).isOk());
        }
        // A limit above the maximum is not refused but cut to 100, while total still counts all
        // 105.
        const TestResponse first = list(kAnnaId, QUrlQuery{{QStringLiteral("limit"), "500"}});
        QVERIFY2(first.isOk(), first.body.constData());
        QCOMPARE(titlesOf(first).size(), 100);
        QCOMPARE(titlesOf(first).first(), QStringLiteral("t104"));
        QCOMPARE(first.data().value(QStringLiteral("total")).toInt(), 105);
        QCOMPARE(first.data().value(QStringLiteral("active_count")).toInt(), 105);
        QCOMPARE(first.data().value(QStringLiteral("conversation_id")).toString(), conversation());
        // Skipping the 100 newest, t104 down to t5, leaves t4 to t0.
        const TestResponse rest = list(kAnnaId, QUrlQuery{{QStringLiteral("offset"), "100"}});
        QCOMPARE(titlesOf(rest),
                 QStringList({QStringLiteral("t4"), QStringLiteral("t3"), QStringLiteral("t2"),
                              QStringLiteral("t1"), QStringLiteral("t0")}));

        // A page of one holds the newest to-do, t104, which is completed next.
        const QString newest = list(kWangId, QUrlQuery{{QStringLiteral("limit"), "1"}})
                                   .data()
                                   .value(QStringLiteral("items"))
                                   .toArray()
                                   .first()
                                   .toObject()
                                   .value(QStringLiteral("id"))
                                   .toString();
        QVERIFY(complete(kWangId, newest).isOk());
        const TestResponse open =
            list(kWangId, QUrlQuery{{QStringLiteral("include_completed"), "false"},
                                    {QStringLiteral("limit"), "2"}});
        // With t104 completed and left out, the page starts at t103. The filter changes the items
        // but not total, which stays 105; active_count drops to 104.
        QCOMPARE(titlesOf(open), QStringList({QStringLiteral("t103"), QStringLiteral("t102")}));
        QCOMPARE(open.data().value(QStringLiteral("total")).toInt(), 105);
        QCOMPARE(open.data().value(QStringLiteral("active_count")).toInt(), 104);

        // Values with no sensible reading are refused, in contrast to the limit of 500 above,
        // which is lowered.
        for (const auto& [key, value] : {std::pair{"limit", "0"}, std::pair{"offset", "-1"},
                                         std::pair{"include_completed", "maybe"}}) {
            QCOMPARE(
                list(kWangId, QUrlQuery{{QString::fromLatin1(key), QString::fromLatin1(value)}})
                    .code(),
                QStringLiteral("INVALID_REQUEST"));
        }
    }

    // The same title is used each time, so the ids cannot come from the title alone. The form
    // allows 64 different characters at 22 places, and the set drops duplicates, so 20 entries
    // mean 20 different ids.
    void idsAreUnguessable()
    {
        const QRegularExpression form(QStringLiteral("^todo_[A-Za-z0-9_-]{22}$"));
        QSet<QString> ids;
        for (int i = 0; i < 20; ++i) {
            const QString id = idOf(createTitled(kWangId, QStringLiteral("t")));
            QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
            ids.insert(id);
        }
        QCOMPARE(ids.size(), 20);
    }

    void aConversationKeepsABoundedNumberOfToDos()
    {
        // Fills the conversation through a store on the server's own database. This spares one
        // request per to-do, and the endpoint counts these rows like any others.
        TodoStore store(m_bench->server().context().database());
        for (int i = 0; i < TodoEndpoints::kMaxTodosPerConversation; ++i) {
            TodoRecord todo;
            // Predictable ids let the test delete one of them by name later on.
            todo.id = QStringLiteral("todo_seeded_%1").arg(i);
            todo.conversationId = conversation();
            todo.title = QStringLiteral("t");
            todo.createdAt = QStringLiteral("2026-05-01T08:30:00.000Z");
            store.insert(todo);
        }
        const TestResponse refused = createTitled(kWangId, QStringLiteral("one more"));
        QCOMPARE(refused.code(), QStringLiteral("TODO_LIMIT_REACHED"));
        QCOMPARE(refused.status, 409);
        // Deleting one brings the count just below the maximum, so the next creation takes the
        // free place. The limit is on what is kept now, not on how many were ever created.
        QVERIFY(remove(kAnnaId, QStringLiteral("todo_seeded_7")).isOk());
        QVERIFY(createTitled(kWangId, QStringLiteral("one more")).isOk());
    }

    void anAnsweredChangeSurvivesARestart()
    {
        const QString id = idOf(createTitled(kWangId, QStringLiteral("Keep me")));
        QVERIFY(complete(kAnnaId, id).isOk());
        // Everyone signs in again after the restart, but the group is not made anew: its
        // membership has to survive as well for the list to be allowed.
        QVERIFY(m_bench->restart());
        QVERIFY(m_bench->signInDemoUsers());
        const TestResponse after = list(kWangId);
        QCOMPARE(titlesOf(after), QStringList({QStringLiteral("Keep me")}));
        // The title is still listed and nothing is active, so the completion was kept along with
        // the to-do.
        QCOMPARE(after.data().value(QStringLiteral("active_count")).toInt(), 0);
    }

    void theDemoWorkGroupHasToDos()
    {
        // A second bench with the demo option switched on; the shared one runs without it and is
        // left alone.
        EndpointTestBench demo(QJsonObject{{QStringLiteral("demo_conversations"), true}});
        QVERIFY2(demo.isRunning(), qPrintable(demo.errorString()));
        demo.signIn(kEmilyPhone);
        // A group that does not exist is refused in the demo setup too.
        const TestResponse conversations =
            demo.get(kEmilyId, QStringLiteral("/conversations/group_x/todos"));
        QCOMPARE(conversations.code(), QStringLiteral("CONVERSATION_NOT_FOUND"));
        // The test finds the demo group by its name and so does not depend on the id it was given.
        QSqlQuery group = demo.server().context().database().exec(
            QStringLiteral("SELECT group_id FROM im_groups WHERE name = ?"),
            {QStringLiteral("语言交换小组")});
        QVERIFY(group.next());
        const TestResponse todos = demo.get(kEmilyId, QStringLiteral("/conversations/group_") +
                                                          group.value(0).toString() + u"/todos");
        QVERIFY2(todos.isOk(), todos.body.constData());
        QCOMPARE(todos.data().value(QStringLiteral("total")).toInt(), 3);
        // Three to-dos with two active: one of the demo items is already completed.
        QCOMPARE(todos.data().value(QStringLiteral("active_count")).toInt(), 2);
        QCOMPARE(titlesOf(todos).first(), QStringLiteral("周六下午三点线上练习口语"));
    }
};

QTEST_GUILESS_MAIN(TodoEndpointsTest)
#include "tst_todo_endpoints.moc"
