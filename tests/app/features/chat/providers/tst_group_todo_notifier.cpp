/*
 * Runs several complete app engines in one process against a local server and checks the group
 * to-do state that each one holds. A test asks for a member by user id; the member is built and
 * signed in on first use, and its holder for the group conversation is then driven directly. A
 * change made through one holder is awaited in the others by polling, since it reaches them as an
 * event over IM. Other tests skip that route and pass hand-built sync messages straight to a
 * holder, or post raw event text into a group. Server, group and members are replaced for each
 * test run.
 */
#include "app/core/logger/captured_log.h"
#include "app/core/network/api_base_url.h"
#include "app/core/network/fake_package_info.h"
#include "app/features/auth/recording_im_link.h"
#include "app_engine.h"
#include "core/config/package_info_provider.h"
#include "core/l10n/locale_notifier.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/chat/data/chat_message_repository.h"
#include "features/chat/models/group_todo_exception.h"
#include "features/chat/providers/group_todo_notifier.h"
#include "im/message_factory.h"
#include "localserver/im/im_test_bench.h"
#include "sdk/im/future_wait.h"
#include "support/in_memory_secure_store.h"
#include "support/temp_preference_store.h"
#include "support/wait_for_task.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// The same ids serve as keys into the phone table, as IM accounts and as keys of the member map.
const QString kWang = QStringLiteral("u1000001");
const QString kAnna = QStringLiteral("u1000002");
const QString kEmily = QStringLiteral("u1000003");
// Built from the three ids above, so it must stay below them: constants in one source file are
// initialised in the order they are written. Sign-in looks the phone up here, and an id without an
// entry would give an empty phone number.
const QHash<QString, QString> kPhones{{kWang, QStringLiteral("+8613800138001")},
                                      {kAnna, QStringLiteral("+79161234567")},
                                      {kEmily, QStringLiteral("+12025550123")}};
// An upper limit for each wait, not a delay: the polling stops as soon as its condition holds.
constexpr int kTimeoutMs = 30000;

// Keeps the order of the state's items, so comparing the result checks the order of the list as
// well as its content.
QStringList titlesOf(const GroupTodoState& state)
{
    QStringList titles;
    for (const GroupTodoItem& item : state.items) {
        titles.append(item.title);
    }
    return titles;
}

// The creation time is fixed at the same instant that item() uses, and the object carries no
// completion mark.
QJsonObject itemJson(const QString& id, const QString& title)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("created_at"), QStringLiteral("2026-05-01T08:30:00Z")}};
}

// Builds the wire form of an event, to be sent as the data of a custom IM message. The
// conversation named inside is independent of the group the message is posted to, which lets a
// test make the two disagree.
QString eventText(const QString& action, const QString& conversationId, const QJsonObject& todo)
{
    const QJsonObject event{{QStringLiteral("biz"), QStringLiteral("varmesh.group_todo")},
                            {QStringLiteral("version"), 1},
                            {QStringLiteral("action"), action},
                            {QStringLiteral("conversation_id"), conversationId},
                            {QStringLiteral("todo"), todo},
                            {QStringLiteral("operator_name"), QStringLiteral("Mallory")}};
    return QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact));
}

// Builds the typed form of an event for applySyncMessage(), with no JSON or IM involved. Passing
// std::nullopt as the to-do gives an event without an item.
GroupTodoSyncMessage syncOf(GroupTodoSyncAction action, const QString& conversationId,
                            std::optional<GroupTodoItem> todo)
{
    GroupTodoSyncMessage sync;
    sync.action = action;
    sync.conversationId = conversationId;
    sync.todo = std::move(todo);
    return sync;
}

// The creation time is a constant, so two calls with the same arguments give the same values and
// whole states can be compared.
GroupTodoItem item(const QString& id, const QString& title, bool completed = false)
{
    GroupTodoItem todo;
    todo.id = id;
    todo.title = title;
    todo.createdAt = QDateTime(QDate(2026, 5, 1), QTime(8, 30), Qt::UTC);
    todo.isCompleted = completed;
    return todo;
}

// One signed-in member: the program's engine with its own stores, signed in to the backend, and
// a real IM client that its message repository uses.
struct Member {
    // The engine's container is handed raw pointers to the stores, the package info and the link
    // below, so a Member must stay at one address for its whole life. Holding it through a
    // shared_ptr ensures that.
    TempPreferenceStore preferences;
    InMemorySecureStore secrets;
    FakePackageInfo packageInfo{QStringLiteral("1.0.0"), QStringLiteral("1")};
    RecordingImLink imLink;
    // The message repository built by the engine's container uses this client through a raw
    // pointer. Members are destroyed in reverse order, so the client outlives the engine.
    std::unique_ptr<SignedInImUser> im;
    // Declared last: the engine goes before what it was given.
    std::unique_ptr<AppEngine> engine;

    ProviderContainer& container() { return engine->container(); }
    // A holder read for the first time may still be loading; loaded() in the test class is the
    // variant that waits.
    GroupTodoNotifier& todos(const QString& conversationId)
    {
        return container().read(groupTodoProvider(conversationId));
    }
};

} // namespace

// The to-do holders of three members of one group, each with its own engine, backend session and
// IM client against the local server: what one member changes reaches the others through the
// backend's events, and nothing else moves their lists.
class GroupTodoNotifierTest : public QObject {
    Q_OBJECT

private:
    // Declared before the members so that it is also destroyed after them: their clients talk to
    // this server.
    std::unique_ptr<ImTestBench> m_bench;
    // The map stores pointers, so a reference returned by member() stays valid when a later
    // insertion makes the hash move its entries. Tests rely on this when they hold one member's
    // notifier while signing in the next.
    QHash<QString, std::shared_ptr<Member>> m_members;
    // Assigned by init() for each run, so conversation() is meaningful only after that.
    QString m_group;

    QString conversation() const { return QStringLiteral("group_") + m_group; }

    // Returns the member, building it on the first request: own stores, own IM client, own engine,
    // then a password login. Later calls in the same test give back the same object, so its
    // holders keep their state.
    Member& member(const QString& userId)
    {
        if (!m_members.contains(userId)) {
            auto created = std::make_shared<Member>();
            created->im = m_bench->user(userId);
            created->engine = std::make_unique<AppEngine>();
            ProviderContainer& container = created->container();
            // All overrides are in place before the first read below, so what those reads build
            // already finds this member's stores. The casts turn the concrete fakes into pointers
            // to the interfaces.
            container.overrideWithValue(
                preferenceStoreProvider,
                static_cast<PreferenceStore*>(&created->preferences.store()));
            container.overrideWithValue(secureStoreProvider,
                                        static_cast<SecureStore*>(&created->secrets));
            container.overrideWithValue(packageInfoProvider,
                                        static_cast<PackageInfo*>(&created->packageInfo));
            container.overrideWithValue(imSessionLinkProvider,
                                        static_cast<ImSessionLink*>(&created->imLink));
            // The factory captures the bare client pointer. Capturing the shared_ptr instead would
            // form a ring: the Member owns the engine, whose container keeps the factory, which
            // would own the Member, and none of them would be freed.
            SignedInImUser* im = created->im.get();
            container.overrideWith(chatMessageRepositoryProvider, [im](Ref&) {
                return std::make_unique<ChatMessageRepository>(im->messages(), im->conversations());
            });
            container.read(localeProvider).setLocale(QLocale(QLocale::English));
            // Reading the provider starts with a session in the loading state. The login waits
            // until that has settled, so the two do not overlap.
            AuthNotifier& auth = container.read(authProvider);
            if (!QTest::qWaitFor([&auth] { return auth.state().status() != AuthStatus::loading; },
                                 kTimeoutMs)) {
                // The function is called directly because QFAIL contains a plain return, which
                // does not compile in a function returning a reference. It records the failure and
                // execution goes on.
                QTest::qFail("the session never settled", __FILE__, __LINE__);
            }
            waitForTask(
                auth.loginWithPassword(kPhones.value(userId), QStringLiteral("Varmesh123")));
            // Stored last, so the map holds only members whose login has been awaited. If the
            // login throws, nothing is stored and the next request starts over.
            m_members.insert(userId, created);
        }
        return *m_members.value(userId);
    }

    // The member's holder of the group, once its first load has ended.
    GroupTodoNotifier& loaded(const QString& userId)
    {
        GroupTodoNotifier& todos = member(userId).todos(conversation());
        // The flag also drops when a load fails, so the end of the wait does not by itself mean
        // that a list came back.
        if (!QTest::qWaitFor([&todos] { return !todos.state().isLoading; }, kTimeoutMs)) {
            QTest::qFail("the first load never ended", __FILE__, __LINE__);
        }
        return todos;
    }

    // Sends the text under the member's own IM account, not the backend's system account. The
    // check on the result proves that the IM server accepted the message, so a list that stays
    // unchanged afterwards is due to the receivers and not to a refused send.
    void postAsMember(const QString& userId, const QString& groupId, const QString& data)
    {
        SignedInImUser& im = *member(userId).im;
        im::SendOptions options;
        options.groupId = groupId;
        const auto sent = im::testing::await(
            im.messages().postMessage(*im::MessageFactory::custom(data, {}, {}).data, options));
        QVERIFY2(sent.ok(), qPrintable(sent.desc));
    }

    // Waits until every member's list has these titles, newest first.
    void expectEverywhere(const QStringList& titles)
    {
        // Goes through member(), so someone the test has not used yet is signed in here and gets
        // the list from a first load instead of from events. Polling covers both routes.
        for (const QString& userId : {kWang, kAnna, kEmily}) {
            GroupTodoNotifier& todos = member(userId).todos(conversation());
            QTRY_COMPARE_WITH_TIMEOUT(titlesOf(todos.state()), titles, kTimeoutMs);
            // The count has to move together with the list.
            QCOMPARE(todos.state().totalCount(), titles.size());
        }
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    // Qt Test calls this before each test function and again for each data row, so no row sees the
    // to-dos of another.
    void init()
    {
        m_bench = std::make_unique<ImTestBench>();
        QVERIFY2(m_bench->isRunning(), qPrintable(m_bench->errorString()));
        // Comes before any engine exists in this run, so that the members' backend calls go to
        // this run's server.
        useApiBaseUrl(m_bench->server().baseUrl().toString());
        ::im::CreateGroupParams group;
        group.groupName = QStringLiteral("Team");
        // Lists just the other two: the creator is passed separately to createGroup() and belongs
        // to the group without being named here.
        group.initialMembers = {{kAnna}, {kEmily}};
        const auto created = m_bench->admin().createGroup(kWang, group);
        QVERIFY(created.ok());
        m_group = *created.data;
    }

    void cleanup()
    {
        // The members go first, so that their engines and IM clients shut down while the server is
        // still there.
        m_members.clear();
        m_bench.reset();
    }

    // Takes two to-dos through adding, completing and deleting, each step made by a different
    // member than the one before, and checks list, counts and banner preview on the way.
    void toDosFollowAcrossMembers()
    {
        GroupTodoNotifier& wang = loaded(kWang);
        GroupTodoNotifier& anna = loaded(kAnna);
        GroupTodoNotifier& emily = loaded(kEmily);
        QCOMPARE(wang.state().items.size(), 0);

        // The text has blanks at both ends, and the title compared below has none: the add trims
        // it.
        QVERIFY(
            waitForTask(wang.addTodoFromMessage(QDateTime::currentDateTime(), QStringLiteral("m-1"),
                                                7, QStringLiteral("  Book the room "))));
        // Compared without polling: the adder's own list must hold the item by the time the task
        // ends, whether or not the event has come.
        QCOMPARE(titlesOf(wang.state()), QStringList({QStringLiteral("Book the room")}));
        QVERIFY(!wang.state().isMutating);
        expectEverywhere({QStringLiteral("Book the room")});
        QCOMPARE(anna.state().activeCount, 1);
        QCOMPARE(anna.state().bannerPreview()->title, QStringLiteral("Book the room"));

        QVERIFY(waitForTask(anna.addTodoFromMessage(QDateTime::currentDateTime(), std::nullopt,
                                                    std::nullopt, QStringLiteral("Send notes"))));
        expectEverywhere({QStringLiteral("Send notes"), QStringLiteral("Book the room")});

        // The newest item stands first, so last() is "Book the room". The id read from Wang's list
        // is valid for Emily because it is the backend's.
        const QString first = wang.state().items.last().id;
        waitForTask(emily.completeTodo(first));
        for (GroupTodoNotifier* todos : {&wang, &anna, &emily}) {
            // Completing keeps the item in its place: the list still has 2 entries, while the
            // active count falls from 2 to 1.
            QTRY_VERIFY_WITH_TIMEOUT(todos->state().items.last().isCompleted, kTimeoutMs);
            QCOMPARE(todos->state().activeCount, 1);
            QCOMPARE(todos->state().totalCount(), 2);
        }
        // The completed to-do no longer qualifies for the preview, which leaves the one that is
        // still open.
        QCOMPARE(wang.state().bannerPreview()->title, QStringLiteral("Send notes"));

        // Removes the open to-do. One completed item remains, so the list is not empty, yet the
        // active count is 0 and there is no preview.
        waitForTask(anna.deleteTodo(wang.state().items.first().id));
        expectEverywhere({QStringLiteral("Book the room")});
        QCOMPARE(emily.state().activeCount, 0);
        QCOMPARE(emily.state().bannerPreview(), std::nullopt);
    }

    // The adder learns of a new to-do twice, from the answer to the request and from the event, in
    // either order. Twelve rounds give both orders a chance to occur, and each round must add
    // exactly one entry.
    void anAdditionIsListedOnceHoweverItsEventArrives()
    {
        GroupTodoNotifier& wang = loaded(kWang);
        GroupTodoNotifier& anna = loaded(kAnna);
        QStringList titles;
        for (int i = 0; i < 12; ++i) {
            const QString title = QStringLiteral("t%1").arg(i);
            QVERIFY(waitForTask(wang.addTodoFromMessage(QDateTime::currentDateTime(), std::nullopt,
                                                        std::nullopt, title)));
            titles.prepend(title);
            // Anna hears the event; by then Wang's own client has heard it too.
            QTRY_COMPARE_WITH_TIMEOUT(titlesOf(anna.state()), titles, kTimeoutMs);
            QCOMPARE(titlesOf(wang.state()), titles);
        }
        // A to-do counted for both its answer and its event would push this above 12 even if the
        // titles were right.
        QCOMPARE(wang.state().total, 12);

        // The same event again, as the open chat's holder hands it over, changes nothing.
        const GroupTodoState before = wang.state();
        wang.applySyncMessage(
            syncOf(GroupTodoSyncAction::created, conversation(), before.items.first()));
        // Compares the whole state, so a counter or flag that moved would show as well as a
        // changed list.
        QCOMPARE(wang.state(), before);
    }

    void forgedAndMisdirectedEventsChangeNothing()
    {
        GroupTodoNotifier& wang = loaded(kWang);
        GroupTodoNotifier& emily = loaded(kEmily);
        QVERIFY(waitForTask(wang.addTodoFromMessage(QDateTime::currentDateTime(), std::nullopt,
                                                    std::nullopt, QStringLiteral("Real"))));
        expectEverywhere({QStringLiteral("Real")});
        const GroupTodoItem real = emily.state().items.first();

        // A member posts the backend's events himself.
        postAsMember(kAnna, m_group,
                     eventText(QStringLiteral("created"), conversation(),
                               itemJson(QStringLiteral("todo_forged"), QStringLiteral("Forged"))));
        // Names the id of a to-do that is really listed, so the event would remove it from the
        // lists if it were applied.
        postAsMember(
            kAnna, m_group,
            eventText(QStringLiteral("deleted"), conversation(), itemJson(real.id, real.title)));
        // The backend's own event, but sent into another group than the one it names.
        ::im::CreateGroupParams other;
        other.groupName = QStringLiteral("Other");
        other.initialMembers = {{kAnna}, {kEmily}};
        const QString otherGroup = *m_bench->admin().createGroup(kWang, other).data;
        localserver::im::ImAdmin::Injection injection;
        // The sender is the system account here, so the mismatch between the receiving group and
        // the conversation named in the event is the one thing left to reject it by.
        injection.from = QString::fromLatin1(localserver::im::ImAdmin::kSystemAccount);
        injection.toGroup = otherGroup;
        injection.message =
            *im::MessageFactory::custom(eventText(QStringLiteral("deleted"), conversation(),
                                                  itemJson(real.id, real.title)),
                                        {}, {})
                 .data;
        QVERIFY(m_bench->admin().injectMessage(injection).ok());

        // A real change afterwards: once it is everywhere, the earlier messages were heard too.
        QVERIFY(waitForTask(wang.addTodoFromMessage(QDateTime::currentDateTime(), std::nullopt,
                                                    std::nullopt, QStringLiteral("Later"))));
        // An applied event would show here: the forged creation as a third title, either deletion
        // as a missing "Real".
        expectEverywhere({QStringLiteral("Later"), QStringLiteral("Real")});
    }

    // Pins the two cases that end in false without an exception: a text that is blank after
    // trimming, and an add while another one is running.
    void anAddReportsWhetherItAddedSomething()
    {
        GroupTodoNotifier& wang = loaded(kWang);
        QVERIFY(!waitForTask(wang.addTodoFromMessage(QDateTime::currentDateTime(), std::nullopt,
                                                     std::nullopt, QStringLiteral(" \n "))));
        // Kept without waiting. The coroutine runs up to its first suspension inside the call, so
        // the mutating flag is already set on the next line.
        QCoro::Task<bool> first = wang.addTodoFromMessage(QDateTime::currentDateTime(),
                                                          std::nullopt, std::nullopt, "One");
        QVERIFY(wang.state().isMutating);
        // The second add is turned down, not queued: "Two" must not turn up later.
        QVERIFY(!waitForTask(wang.addTodoFromMessage(QDateTime::currentDateTime(), std::nullopt,
                                                     std::nullopt, QStringLiteral("Two"))));
        QVERIFY(waitForTask(std::move(first)));
        QCOMPARE(titlesOf(wang.state()), QStringList({QStringLiteral("One")}));
        // Reads the list from the backend again, which shows that "Two" was not sent either, and
        // not merely left out of the local list.
        waitForTask(wang.refresh());
        QCOMPARE(titlesOf(wang.state()), QStringList({QStringLiteral("One")}));
    }

    void anAddDuringTheFirstLoadWaitsForAFreshList()
    {
        GroupTodoNotifier& anna = loaded(kAnna);
        QVERIFY(waitForTask(anna.addTodoFromMessage(QDateTime::currentDateTime(), std::nullopt,
                                                    std::nullopt, QStringLiteral("Earlier"))));
        GroupTodoNotifier& wang = member(kWang).todos(conversation());
        QVERIFY(wang.state().isLoading);
        QVERIFY(waitForTask(wang.addTodoFromMessage(QDateTime::currentDateTime(), std::nullopt,
                                                    std::nullopt, QStringLiteral("Mine"))));
        QVERIFY(!wang.state().isLoading);
        // Wang has not listed "Earlier" before his add, so finding both titles shows that the add
        // did not end with a list of just its own item.
        QCOMPARE(titlesOf(wang.state()),
                 QStringList({QStringLiteral("Mine"), QStringLiteral("Earlier")}));
        QCOMPARE(wang.state().total, 2);
    }

    void aRefusedChangeIsRecordedAndPassedOn()
    {
        GroupTodoNotifier& wang = loaded(kWang);
        QVERIFY(waitForTask(wang.addTodoFromMessage(QDateTime::currentDateTime(), std::nullopt,
                                                    std::nullopt, QStringLiteral("Kept"))));
        // Filled only in the catch block, so the comparison below fails too if no exception comes.
        QString key;
        try {
            waitForTask(wang.completeTodo(QStringLiteral("todo_unknown")));
        } catch (const GroupTodoException& error) {
            key = error.messageKey();
        }
        QCOMPARE(key, QStringLiteral("errorRequestFailed"));
        // The caller and the state get the same key: the error is thrown and also kept until
        // clearError().
        QCOMPARE(wang.state().errorKey, std::optional<QString>(key));
        QVERIFY(!wang.state().isMutating);
        QCOMPARE(titlesOf(wang.state()), QStringList({QStringLiteral("Kept")}));
        wang.clearError();
        QCOMPARE(wang.state().errorKey, std::nullopt);

        // Someone outside the group: the load fails and keeps nothing, an add is refused.
        GroupTodoNotifier& outsider = member(kEmily).todos(QStringLiteral("group_") + [&] {
            ::im::CreateGroupParams params;
            params.groupName = QStringLiteral("Without Emily");
            params.initialMembers = {{kAnna}};
            return *m_bench->admin().createGroup(kWang, params).data;
        }());
        QTRY_VERIFY_WITH_TIMEOUT(!outsider.state().isLoading, kTimeoutMs);
        QCOMPARE(outsider.state().errorKey,
                 std::optional<QString>(QStringLiteral("errorUnauthorized")));
        // A refusal arrives as an exception, unlike the blank or overlapping add, which returns
        // false.
        QVERIFY_THROWS_EXCEPTION(GroupTodoException, waitForTask(outsider.addTodoFromMessage(
                                                         QDateTime::currentDateTime(), std::nullopt,
                                                         std::nullopt, QStringLiteral("x"))));
        QCOMPARE(outsider.state().errorKey,
                 std::optional<QString>(QStringLiteral("errorUnauthorized")));
    }

    // The backend's list does not hold an event applied while a load runs, as when the event
    // came in after the backend had read the list but before its answer: the answer must not
    // undo it. With two loads running, both answers keep it.
    void anEventDuringALoadOutlivesItsAnswer_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("loads");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("activeCount");
        // The action travels as an int, which the test data table can hold without the enum being
        // registered as a meta type.
        const int created = int(GroupTodoSyncAction::created);
        const int completed = int(GroupTodoSyncAction::completed);
        const int deleted = int(GroupTodoSyncAction::deleted);
        // Each row starts from "Kept", still open. A creation puts "New" on top, giving 2 active;
        // a completion leaves "Kept" listed with 0 active; a deletion leaves an empty list.
        QTest::newRow("created") << created << 1 << QStringList({"New", "Kept"}) << 2;
        QTest::newRow("completed") << completed << 1 << QStringList({"Kept"}) << 0;
        QTest::newRow("deleted") << deleted << 1 << QStringList() << 0;
        QTest::newRow("created, two loads") << created << 2 << QStringList({"New", "Kept"}) << 2;
        QTest::newRow("deleted, two loads") << deleted << 2 << QStringList() << 0;
    }

    void anEventDuringALoadOutlivesItsAnswer()
    {
        QFETCH(int, action);
        QFETCH(int, loads);
        QFETCH(QStringList, titles);
        GroupTodoNotifier& wang = loaded(kWang);
        // Anna's to-do reaches Wang only by its event: once he lists it, no event of the backend
        // is left to arrive during the loads.
        QVERIFY(waitForTask(loaded(kAnna).addTodoFromMessage(
            QDateTime::currentDateTime(), std::nullopt, std::nullopt, QStringLiteral("Kept"))));
        QTRY_COMPARE_WITH_TIMEOUT(titlesOf(wang.state()), QStringList({QStringLiteral("Kept")}),
                                  kTimeoutMs);
        // Completion and deletion act on the item already listed. For a creation it is replaced by
        // one with an id the backend does not know.
        GroupTodoItem changed = wang.state().items.first();
        changed.isCompleted = action == int(GroupTodoSyncAction::completed);
        if (action == int(GroupTodoSyncAction::created)) {
            changed = item(QStringLiteral("t-new"), QStringLiteral("New"));
        }
        // The tasks are collected before any is awaited, so with two loads both are under way when
        // the event is applied.
        std::vector<QCoro::Task<void>> running;
        for (int i = 0; i < loads; ++i) {
            running.push_back(wang.refresh());
        }
        QVERIFY(wang.state().isLoading);
        // No event loop has run since the refreshes began, so the event is applied before either
        // answer is handled.
        wang.applySyncMessage(syncOf(GroupTodoSyncAction(action), conversation(), changed));
        for (QCoro::Task<void>& load : running) {
            waitForTask(std::move(load));
            // Checked after each awaited load: with two of them, the first answer must not use up
            // the protection that the second one still needs.
            QCOMPARE(titlesOf(wang.state()), titles);
        }
        QVERIFY(!wang.state().isLoading);
        QTEST(int(wang.state().activeCount), "activeCount");
        QCOMPARE(wang.state().totalCount(), titles.size());

        // Once no load runs, a later load answers the backend's list as it is.
        waitForTask(wang.refresh());
        // The event was applied locally and the backend does not know it, so this load brings back
        // "Kept" alone, even after a deletion.
        QCOMPARE(titlesOf(wang.state()), QStringList({QStringLiteral("Kept")}));
    }

    void syncEventsApplyOnlyToTheirConversation_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("conversationId");
        QTest::addColumn<bool>("withItem");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("activeCount");

        const QString own = QStringLiteral("group_g1");
        const int created = int(GroupTodoSyncAction::created);
        const int completed = int(GroupTodoSyncAction::completed);
        const int deleted = int(GroupTodoSyncAction::deleted);
        // The test starts from "Open" above "Done", which is 1 active. "New" makes it 2,
        // completing or deleting "Open" makes it 0, and the rows with another group or no item
        // must leave it at 1.
        QTest::newRow("created") << created << own << true << QStringList({"New", "Open", "Done"})
                                 << 2;
        QTest::newRow("created for another group")
            << created << QStringLiteral("group_g2") << true << QStringList({"Open", "Done"}) << 1;
        QTest::newRow("created without item")
            << created << own << false << QStringList({"Open", "Done"}) << 1;
        QTest::newRow("completed")
            << completed << own << true << QStringList({"Open", "Done"}) << 0;
        QTest::newRow("deleted") << deleted << own << true << QStringList({"Done"}) << 0;
        QTest::newRow("deleted without id")
            << deleted << own << false << QStringList({"Open", "Done"}) << 1;
    }

    void syncEventsApplyOnlyToTheirConversation()
    {
        QFETCH(int, action);
        QFETCH(QString, conversationId);
        QFETCH(bool, withItem);
        Member& wang = member(kWang);
        // A conversation the holder cannot load: only the events move it.
        GroupTodoNotifier& todos = wang.todos(QStringLiteral("group_g1"));
        // The load must have ended before the events are applied, so that its failure cannot
        // affect the state built below.
        QTRY_VERIFY_WITH_TIMEOUT(!todos.state().isLoading, kTimeoutMs);
        // "Done" goes in first and "Open" second, because each creation is put on top.
        todos.applySyncMessage(
            syncOf(GroupTodoSyncAction::created, QStringLiteral("group_g1"),
                   item(QStringLiteral("t-done"), QStringLiteral("Done"), true)));
        todos.applySyncMessage(syncOf(GroupTodoSyncAction::created, QStringLiteral("group_g1"),
                                      item(QStringLiteral("t-open"), QStringLiteral("Open"))));
        // A creation gets a new id; the other actions aim at "t-open", marked completed just for
        // the completion.
        const auto sync = syncOf(
            GroupTodoSyncAction(action), conversationId,
            withItem ? std::optional(action == int(GroupTodoSyncAction::created)
                                         ? item(QStringLiteral("t-new"), QStringLiteral("New"))
                                         : item(QStringLiteral("t-open"), QStringLiteral("Open"),
                                                action == int(GroupTodoSyncAction::completed)))
                     : std::nullopt);
        todos.applySyncMessage(sync);
        const GroupTodoState once = todos.state();
        // The same message again must change nothing: no second "New", no second drop of the
        // active count, and no effect when the deleted item is already gone.
        todos.applySyncMessage(sync);
        QCOMPARE(todos.state(), once);
        QTEST(titlesOf(once), "titles");
        QTEST(int(once.activeCount), "activeCount");
    }
};

QTEST_MAIN(GroupTodoNotifierTest)
#include "tst_group_todo_notifier.moc"
