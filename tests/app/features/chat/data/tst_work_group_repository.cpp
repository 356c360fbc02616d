/*
 * Checks creating, naming, paging, inviting and removing in work groups from two sides. Most tests
 * run the repository on SDK clients signed in to a local IM service, where choosing the client
 * decides who acts and what rights apply. Where the service would have to misbehave, or where no
 * call may be made, a scripted manager takes its place and records what reaches it. Results come
 * back through waitForTask(), and failures as a WorkGroupException whose code is compared with the
 * IM codes and looked up in the captured log.
 */
#include "app/core/logger/captured_log.h"
#include "features/chat/data/work_group_repository.h"
#include "features/chat/models/work_group_exception.h"
#include "im/group_manager.h"
#include "im/im_codes.h"
#include "localserver/im/im_test_bench.h"
#include "support/wait_for_task.h"

#include <QFuture>
#include <QTest>

#include <memory>

namespace {

// kOwner and kBob get signed-in clients in init(); kCarol gets just a profile, which is enough to
// be put into a group.
const QString kOwner = QStringLiteral("owner");
const QString kBob = QStringLiteral("bob");
const QString kCarol = QStringLiteral("carol");

// Wraps an answer in a future that is already finished, so a scripted call completes without a
// service behind it.
template <class T> QFuture<im::ImResult<T>> ready(im::ImResult<T> result)
{
    return QtFuture::makeReadyFuture(std::move(result));
}

// A group manager whose member pages and answers a test writes, counting the calls that reach it:
// the service misbehaving, and calls that must not be made at all.
class ScriptedGroupManager final : public im::GroupManager {
public:
    // Handed out in the order of the calls, whatever cursor was asked for. A test can thus script
    // cursors that contradict each other.
    QList<im::GroupMemberPage> pages;
    // Both a record and a counter: its length decides which page comes next.
    QStringList cursorsAsked;
    int infoCalls = 0;
    int updateCalls = 0;
    int inviteCalls = 0;
    int removeCalls = 0;
    // The answer to createGroup(), a success by default; a test overwrites it before the call to
    // script another outcome.
    im::ImResult<QString> created = im::ImResult<QString>::success(QStringLiteral("grp1"));

    QFuture<im::ImResult<QString>> createGroup(const im::CreateGroupParams&) override
    {
        return ready(created);
    }
    QFuture<im::ImResult<QList<im::GroupInfoResult>>> fetchGroupsInfo(const QStringList&) override
    {
        ++infoCalls;
        return ready(im::ImResult<QList<im::GroupInfoResult>>::success({}));
    }
    QFuture<im::ImResult<void>> updateGroupInfo(const im::GroupInfoUpdate&) override
    {
        ++updateCalls;
        return ready(im::ImResult<void>::success());
    }
    QFuture<im::ImResult<im::GroupMemberPage>> fetchGroupMembers(const QString&, im::MemberFilter,
                                                                 const QString& nextSeq) override
    {
        // The cursor is added before the index is taken, so the first call sees a size of 1 and
        // gets page 0.
        cursorsAsked.append(nextSeq);
        const qsizetype index = cursorsAsked.size() - 1;
        // A walk that asks for more pages than were scripted gets an empty page instead of reading
        // past the list; the extra cursor in cursorsAsked then gives it away.
        return ready(im::ImResult<im::GroupMemberPage>::success(
            index < pages.size() ? pages.at(index) : im::GroupMemberPage()));
    }
    QFuture<im::ImResult<QList<im::MemberOperationResult>>>
    inviteToGroup(const QString&, const QStringList&) override
    {
        ++inviteCalls;
        return ready(im::ImResult<QList<im::MemberOperationResult>>::success({}));
    }
    QFuture<im::ImResult<QList<im::MemberOperationResult>>>
    removeFromGroup(const QString&, const QStringList&) override
    {
        ++removeCalls;
        return ready(im::ImResult<QList<im::MemberOperationResult>>::success({}));
    }
    // Listeners are ignored, so a scripted manager raises no group events.
    void addGroupListener(im::GroupListener*) override {}
    void removeGroupListener(im::GroupListener*) override {}
};

// A page with a single member, so the member ids in a result show which pages were read: page("a",
// "5") holds "a", with the nickname "A", and names "5" as the next cursor.
im::GroupMemberPage page(const QString& userId, const QString& nextSeq)
{
    im::GroupMemberPage result;
    result.nextSeq = nextSeq;
    im::GroupMember member;
    member.userID = userId;
    member.nickName = userId.toUpper();
    result.members.append(member);
    return result;
}

// Keeps the order of the list, so comparing ids also checks the order of the members.
QStringList idsOf(const QList<GroupMemberInfo>& members)
{
    QStringList ids;
    for (const auto& member : members) {
        ids.append(member.userId);
    }
    return ids;
}

// The code of the WorkGroupException the task fails with; 0 when it succeeds.
template <class T> int failureCode(QCoro::Task<T> task)
{
    try {
        waitForTask(std::move(task));
    } catch (const WorkGroupException& error) {
        return error.code();
    }
    return 0;
}

} // namespace

// The work-group operations against the local IM service, through real SDK clients of the group's
// owner and members; and against a scripted manager where the service would have to misbehave.
class WorkGroupRepositoryTest : public QObject {
    Q_OBJECT

private:
    // The users come from the bench, so it is declared first and destroyed last.
    std::unique_ptr<ImTestBench> m_bench;
    std::unique_ptr<SignedInImUser> m_owner;
    std::unique_ptr<SignedInImUser> m_bob;

    // The client behind the repository decides who is acting, and so which rights the service
    // applies.
    WorkGroupRepository ownerRepository() { return WorkGroupRepository(m_owner->groups()); }
    WorkGroupRepository bobRepository() { return WorkGroupRepository(m_bob->groups()); }

    // A group of the owner with `members`, made through the repository.
    QString createGroup(const QStringList& members, const QString& name = QStringLiteral("Team"))
    {
        WorkGroupRepository repository = ownerRepository();
        return waitForTask(repository.createWorkGroup(name, members));
    }

    // Reads the list through the given user's own client. That user must be in the group, or the
    // fetch throws.
    QList<GroupMemberInfo> membersSeenBy(SignedInImUser& user, const QString& groupId)
    {
        WorkGroupRepository repository(user.groups());
        return waitForTask(repository.fetchAllMembers(groupId));
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    void init()
    {
        CapturedLog::install().clear();
        // The bench has to be running before it can sign users in, and user() may give null, which
        // is checked before a test uses the clients.
        m_bench = std::make_unique<ImTestBench>();
        QVERIFY2(m_bench->isRunning(), qPrintable(m_bench->errorString()));
        m_owner = m_bench->user(kOwner, QStringLiteral("Olga"));
        m_bob = m_bench->user(kBob, QStringLiteral("Bob"));
        QVERIFY(m_owner && m_bob);
        m_bench->admin().setProfile(kCarol, QStringLiteral("Carol"), {});
    }

    void cleanup()
    {
        // The clients are dropped before the bench that made them.
        m_bob.reset();
        m_owner.reset();
        m_bench.reset();
    }

    // Eleven others and the owner make twelve members, which a page size of 4 splits into three
    // full pages. They are read page by page and in one walk, and the two must agree.
    void membersPageThroughAGroupBiggerThanAPage()
    {
        QStringList others{kBob, kCarol};
        for (int i = 0; i < 9; ++i) {
            const QString id = QStringLiteral("member%1").arg(i);
            m_bench->admin().setProfile(id, QStringLiteral("Member %1").arg(i), {});
            others.append(id);
        }
        // Lowers the service's page size so that twelve members are enough to need paging.
        localserver::im::ImAdmin::Policy policy;
        policy.memberPageSize = 4;
        m_bench->admin().setPolicy(policy);
        const QString groupId = createGroup(others);
        // The name card differs from the profile name and has spaces around it, so "Bobby" below
        // shows that the card wins over "Bob" and is trimmed.
        QVERIFY(m_bench->admin().setNameCard(groupId, kBob, QStringLiteral("  Bobby ")).ok());

        WorkGroupRepository repository = ownerRepository();
        const GroupMembersPageResult first = waitForTask(repository.fetchMembersPage(groupId));
        QCOMPARE(first.members.size(), 4);
        QVERIFY(first.hasMore());
        QCOMPARE(first.members.first().userId, kOwner);
        // The owner's role is 400 and that of the ordinary member checked below is 1.
        QCOMPARE(first.members.first().role, 400);
        QCOMPARE(first.members.first().displayName, QStringLiteral("Olga"));
        QCOMPARE(first.members.at(1).displayName, QStringLiteral("Bobby"));
        QCOMPARE(first.members.at(1).role, 1);

        // The full walk returns the owner first and then the others in the order they were given,
        // across page borders.
        const QList<GroupMemberInfo> all = waitForTask(repository.fetchAllMembers(groupId));
        QCOMPARE(idsOf(all), QStringList{kOwner} + others);

        const GroupMembersPageResult second =
            waitForTask(repository.fetchMembersPage(groupId, first.nextSeq));
        // The owner takes one of the four places on the first page, which leaves indexes 0 to 2 of
        // others there and puts 3 to 6 on the second.
        QCOMPARE(idsOf(second.members), others.mid(3, 4));
        // A member already listed leaves between two pages: the next page still starts right
        // after the last member seen, so nobody drops out of the walk.
        waitForTask(repository.removeMember(groupId, others.at(0)));
        const GroupMembersPageResult last =
            waitForTask(repository.fetchMembersPage(groupId, second.nextSeq));
        // Indexes 7 to 10 remain. A cursor that counted positions would start at place 8 of the
        // shortened list and skip index 7.
        QCOMPARE(idsOf(last.members), others.mid(7));
        // "0" marks the end here, though it is also the cursor a walk starts with.
        QCOMPARE(last.nextSeq, QStringLiteral("0"));
        QVERIFY(!last.hasMore());
    }

    // The columns hold the scripted pages, the cursors the repository should ask for, and the
    // members it should return. Each walk begins by asking for "0".
    void aServiceCursorEndsTheWalk_data()
    {
        QTest::addColumn<QList<im::GroupMemberPage>>("pages");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QStringList>("members");
        // The second page is there to be left unread: coming back from the service, "0" means the
        // end and must not restart the walk.
        QTest::newRow("\"0\" after the first page")
            << QList<im::GroupMemberPage>{page("a", "0"), page("b", "0")} << QStringList{"0"}
            << QStringList{"a"};
        QTest::newRow("an empty cursor")
            << QList<im::GroupMemberPage>{page("a", "5"), page("b", "")} << QStringList{"0", "5"}
            << QStringList{"a", "b"};
        // "5" comes back after it was already asked for. Following it again could go round
        // forever, so the walk stops there: it keeps member "c" from the page that repeated the
        // cursor and does not ask for "d".
        QTest::newRow("a cursor given twice")
            << QList<im::GroupMemberPage>{page("a", "5"), page("b", "7"), page("c", "5"),
                                          page("d", "0")}
            << QStringList{"0", "5", "7"} << QStringList{"a", "b", "c"};
    }

    void aServiceCursorEndsTheWalk()
    {
        QFETCH(QList<im::GroupMemberPage>, pages);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, members);
        ScriptedGroupManager manager;
        manager.pages = pages;
        WorkGroupRepository repository(manager);
        QCOMPARE(idsOf(waitForTask(repository.fetchAllMembers(QStringLiteral("g")))), members);
        // The members alone would not reveal a surplus request that brought an empty page; the
        // list of cursors does.
        QCOMPARE(manager.cursorsAsked, asked);
    }

    // Spaces, an empty string and a tab all count as blank. The three calls finish normally,
    // without an exception, and the counters show that the manager was not reached.
    void blankNamesAndIdsSendNothing()
    {
        ScriptedGroupManager manager;
        WorkGroupRepository repository(manager);
        waitForTask(repository.updateGroupName(QStringLiteral("g"), QStringLiteral("   ")));
        waitForTask(repository.inviteUsers(QStringLiteral("g"), {QStringLiteral(" "), {}}));
        waitForTask(repository.removeMember(QStringLiteral("g"), QStringLiteral("\t")));
        QCOMPARE(manager.updateCalls + manager.inviteCalls + manager.removeCalls, 0);
    }

    void aCreationWithoutAnIdFails()
    {
        ScriptedGroupManager manager;
        // The service reports success but names no group, which the repository must treat as a
        // failure because there is nothing to open.
        manager.created = im::ImResult<QString>::success(QString());
        WorkGroupRepository repository(manager);
        // Caught by hand because the expected code is 0, which failureCode() also returns for
        // success.
        try {
            waitForTask(repository.createWorkGroup(QStringLiteral("x"), {}));
            QFAIL("a creation without an id succeeded");
        } catch (const WorkGroupException& error) {
            QCOMPARE(error.toString(), QStringLiteral("WorkGroupException(0, )"));
        }
    }

    // " bob " is trimmed, the blank entry is dropped and "  Work  " becomes "Work". The result is
    // read through the invited member's client, so it is what the service stored and not an echo
    // of the request.
    void creationMakesTheCallerOwnerOfTheTrimmedMembers()
    {
        const QString groupId =
            createGroup({QStringLiteral(" bob "), QStringLiteral("  "), kCarol}, "  Work  ");
        QVERIFY(groupId.startsWith(QStringLiteral("grp")));
        const QList<GroupMemberInfo> members = membersSeenBy(*m_bob, groupId);
        QCOMPARE(idsOf(members), QStringList({kOwner, kBob, kCarol}));
        QCOMPARE(members.first().role, 400);
        WorkGroupRepository repository = bobRepository();
        QCOMPARE(waitForTask(repository.fetchGroupName(groupId)), QStringLiteral("Work"));

        WorkGroupRepository owner = ownerRepository();
        // "ghost" has no profile in the bench. The service's code must arrive unchanged both in
        // the exception and in the log line.
        QCOMPARE(failureCode(owner.createWorkGroup(QStringLiteral("x"), {QStringLiteral("ghost")})),
                 im::code::kUserNotFound);
        QVERIFY(CapturedLog::install().contains(
            QStringLiteral("Create work group failed: %1").arg(im::code::kUserNotFound)));
    }

    // A blank name and a refused reader look the same to the caller: std::nullopt, not an empty
    // string and not an exception.
    void groupNameIsNoneWhereThereIsNoName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("member");
        QTest::addColumn<std::optional<QString>>("seen");
        QTest::newRow("named") << " Team " << true << std::optional<QString>("Team");
        QTest::newRow("blank") << "   " << true << std::optional<QString>();
        QTest::newRow("not a member") << "Team" << false << std::optional<QString>();
    }

    void groupNameIsNoneWhereThereIsNoName()
    {
        QFETCH(QString, name);
        QFETCH(bool, member);
        QFETCH(std::optional<QString>, seen);
        // The name is read as kBob in all rows, so putting kCarol in his place makes him the
        // outsider.
        const QString groupId = createGroup(member ? QStringList{kBob} : QStringList{kCarol}, name);
        WorkGroupRepository repository = bobRepository();
        QCOMPARE(waitForTask(repository.fetchGroupName(groupId)), seen);
    }

    // An ordinary member may rename the group and invite others, but removing a member is refused
    // until the owner does it.
    void anyMemberRenamesAndInvitesOnlyTheOwnerRemoves()
    {
        const QString groupId = createGroup({kBob});
        WorkGroupRepository bob = bobRepository();

        waitForTask(bob.updateGroupName(groupId, QStringLiteral("  Renamed ")));
        // The rename reaches the owner's client as an event of its own, some time after the call
        // has returned, so the test waits up to 10 seconds before it reads the last change.
        QTRY_VERIFY_WITH_TIMEOUT(m_owner->log.contains(QStringLiteral("group:") + groupId), 10000);
        QCOMPARE(m_owner->groupChanges.last().value, QStringLiteral("Renamed"));

        waitForTask(bob.inviteUsers(groupId, {QStringLiteral(" carol "), QStringLiteral("")}));
        QCOMPARE(idsOf(membersSeenBy(*m_owner, groupId)), QStringList({kOwner, kBob, kCarol}));

        QCOMPARE(failureCode(bob.removeMember(groupId, kCarol)), im::code::kNotGroupOwner);
        QVERIFY(CapturedLog::install().contains(
            QStringLiteral("Remove group member failed: %1").arg(im::code::kNotGroupOwner)));
        // The refused removal must have left the list as it was, which also gives the owner's
        // removal below something to remove.
        QCOMPARE(idsOf(membersSeenBy(*m_owner, groupId)), QStringList({kOwner, kBob, kCarol}));

        WorkGroupRepository owner = ownerRepository();
        // The id is trimmed before it is sent, so " carol " removes kCarol.
        waitForTask(owner.removeMember(groupId, QStringLiteral(" carol ")));
        QCOMPARE(idsOf(membersSeenBy(*m_owner, groupId)), QStringList({kOwner, kBob}));
    }

    // kBob is not in this group, so reading, renaming and even inviting himself fail with the same
    // code. The three log texts differ by operation, which tells them apart.
    void outsidersAreRefused()
    {
        const QString groupId = createGroup({kCarol});
        WorkGroupRepository bob = bobRepository();
        QCOMPARE(failureCode(bob.fetchMembersPage(groupId)), im::code::kNotGroupMember);
        QCOMPARE(failureCode(bob.fetchAllMembers(groupId)), im::code::kNotGroupMember);
        QCOMPARE(failureCode(bob.updateGroupName(groupId, QStringLiteral("Mine"))),
                 im::code::kNotGroupMember);
        QCOMPARE(failureCode(bob.inviteUsers(groupId, {kBob})), im::code::kNotGroupMember);
        QVERIFY(CapturedLog::install().contains(
            QStringLiteral("Fetch group members failed: %1").arg(im::code::kNotGroupMember)));
        QVERIFY(CapturedLog::install().contains(
            QStringLiteral("Update group name failed: %1").arg(im::code::kNotGroupMember)));
        QVERIFY(CapturedLog::install().contains(
            QStringLiteral("Invite users failed: %1").arg(im::code::kNotGroupMember)));
        // Read as the owner, since kBob may not see the list: his attempt to invite himself must
        // not have added him.
        QCOMPARE(idsOf(membersSeenBy(*m_owner, groupId)), QStringList({kOwner, kCarol}));
    }
};

// No GUI is needed, just the event loop of a QCoreApplication on which the clients' answers
// arrive.
QTEST_GUILESS_MAIN(WorkGroupRepositoryTest)
#include "tst_work_group_repository.moc"
