/*
 * Drives the member list holder of a group through loading, paging, staleness, invitations,
 * removals, profile changes and sign-out. The test bench runs the service and gives Anna and Bob a
 * client each; the holder under test sits in the host's container and works through Anna's client,
 * while Bob's client and the bench's admin change the group from outside. Before each test the
 * bench and clients are made first, then the container's overrides, and the sign-in comes last.
 * Most checks compare the ids in the held state, order included.
 */
#include "app/core/logger/captured_log.h"
#include "app/core/network/api_base_url.h"
#include "app/core/network/fake_package_info.h"
#include "app/features/auth/recording_im_link.h"
#include "app/features/messages/manual_display_clock.h"
#include "core/config/package_info_provider.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/chat/data/chat_message_repository.h"
#include "features/chat/data/work_group_repository.h"
#include "features/chat/models/work_group_exception.h"
#include "features/chat/providers/group_members_notifier.h"
#include "im/im_codes.h"
#include "localserver/im/im_test_bench.h"
#include "support/qml_host.h"
#include "support/wait_for_task.h"

#include <QPointer>
#include <QTest>

#include <memory>

namespace {

// The signed-in user, a demo account of the local server.
const QString kAnna = QStringLiteral("u1000002");
const QString kAnnaPhone = QStringLiteral("+79161234567");
const QString kBob = QStringLiteral("bob");
const QString kCarol = QStringLiteral("carol");

// Keeps the order of the state, so comparisons also check that the owner comes first and the
// others follow in the order they joined.
QStringList idsOf(const GroupMembersState& state)
{
    QStringList ids;
    for (const auto& member : state.members) {
        ids.append(member.userId);
    }
    return ids;
}

} // namespace

// The member list holder of one work group against the local IM service, through a real SDK
// client of the signed-in user and the real session holder.
class GroupMembersNotifierTest : public QObject {
    Q_OBJECT

private:
    // The container gets plain pointers to these three, so they must outlive m_host. They are also
    // shared by the tests of a run, which is why the clock is only advanced relative to its
    // current time.
    FakePackageInfo m_packageInfo{QStringLiteral("1.0.0"), QStringLiteral("1")};
    RecordingImLink m_imLink;
    ManualDisplayClock m_clock;
    std::unique_ptr<ImTestBench> m_bench;
    std::unique_ptr<SignedInImUser> m_anna;
    std::unique_ptr<SignedInImUser> m_bob;
    std::unique_ptr<QmlHost> m_host;

    ProviderContainer& container() { return m_host->container(); }
    // The same group id gives the same holder while the session lasts. Signing out destroys it, so
    // a reference taken earlier must not be used after that.
    GroupMembersNotifier& holder(const QString& groupId)
    {
        return container().read(groupMembersProvider(groupId));
    }
    AuthNotifier& auth() { return container().read(authProvider); }

    void signIn()
    {
        // The auth holder starts out loading; the login waits until that has ended so that the two
        // do not overlap.
        QTRY_VERIFY_WITH_TIMEOUT(auth().state().status() != AuthStatus::loading, 10000);
        waitForTask(auth().loginWithPassword(kAnnaPhone, QStringLiteral("Varmesh123")));
        QCOMPARE(auth().state().status(), AuthStatus::authenticated);
    }

    // A group made by `owner` holding the others, in this order after the owner.
    QString createGroup(SignedInImUser& owner, const QStringList& members)
    {
        WorkGroupRepository repository(owner.groups());
        // Waiting here keeps the local repository alive until the task that uses it has finished.
        return waitForTask(repository.createWorkGroup(QStringLiteral("Team"), members));
    }

    // Accounts "m0", "m1"... for groups bigger than a page.
    QStringList extraMembers(int count)
    {
        QStringList ids;
        for (int i = 0; i < count; ++i) {
            ids.append(QStringLiteral("m%1").arg(i));
            // The service needs a profile to know an account: an id without one comes back as not
            // added, as "nobody" does in the blocking test. Numbering starts at m0 on each call,
            // so a second call in one test would return the same ids.
            m_bench->admin().setProfile(ids.last(), QStringLiteral("M %1").arg(i), {});
        }
        return ids;
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    void init()
    {
        m_bench = std::make_unique<ImTestBench>();
        QVERIFY2(m_bench->isRunning(), qPrintable(m_bench->errorString()));
        m_anna = m_bench->user(kAnna, QStringLiteral("Anna"));
        m_bob = m_bench->user(kBob, QStringLiteral("Bob"));
        QVERIFY(m_anna && m_bob);
        m_bench->admin().setProfile(kCarol, QStringLiteral("Carol"), {});
        // Set before the container exists, so the sign-in goes to the bench's own server.
        useApiBaseUrl(m_bench->server().baseUrl().toString());
        m_host = std::make_unique<QmlHost>();
        container().overrideWithValue(packageInfoProvider,
                                      static_cast<PackageInfo*>(&m_packageInfo));
        container().overrideWithValue(imSessionLinkProvider,
                                      static_cast<ImSessionLink*>(&m_imLink));
        // The repository is built on first use from Anna's client. The session signed in below has
        // to belong to the same account, or the holder's own member would not be the signed-in
        // user.
        container().overrideWith(workGroupRepositoryProvider, [this](Ref&) {
            return std::make_unique<WorkGroupRepository>(m_anna->groups());
        });
        container().overrideWith(chatMessageRepositoryProvider, [this](Ref&) {
            return std::make_unique<ChatMessageRepository>(m_anna->messages(),
                                                           m_anna->conversations());
        });
        container().overrideWithValue(displayClockProvider, static_cast<DisplayClock*>(&m_clock));
        // Comes after the overrides because it is the first to read providers from the container.
        signIn();
    }

    void cleanup()
    {
        // Taken down in reverse order: the holders use Anna's client, and the clients use the
        // bench's server.
        m_host.reset();
        m_bob.reset();
        m_anna.reset();
        m_bench.reset();
    }

    void theFirstPageOrAllMembersAreLoaded()
    {
        localserver::im::ImAdmin::Policy policy;
        // With pages of three, the group of six (Bob, Anna, Carol, m0, m1, m2) needs two pages,
        // and m2 is not on the first.
        policy.memberPageSize = 3;
        m_bench->admin().setPolicy(policy);
        const QStringList others = QStringList{kAnna, kCarol} + extraMembers(3);
        const QString groupId = createGroup(*m_bob, others);
        auto& members = holder(groupId);
        // A new holder reports loading at once, so an empty list is not mistaken for an empty
        // group.
        QVERIFY(members.state().isLoading);
        QVERIFY(members.state().members.isEmpty());

        waitForTask(members.refresh());
        QCOMPARE(idsOf(members.state()), QStringList({kBob, kAnna, kCarol}));
        QVERIFY(members.state().hasMore);
        QVERIFY(!members.state().isLoading);
        QCOMPARE(members.state().lastFetchedAt->toMSecsSinceEpoch(), m_clock.now);
        QVERIFY(members.state().isOwner(kBob));
        QVERIFY(!members.state().isOwner(kAnna));
        // Neither an empty id nor a member who is not loaded yet may pass for the owner.
        QVERIFY(!members.state().isOwner(QString()));
        QVERIFY(!members.state().isOwner(QStringLiteral("m2")));
        QCOMPARE(members.state().memberById(kAnna)->displayName, QStringLiteral("Anna"));
        QVERIFY(!members.state().memberById(QStringLiteral("m2")));

        waitForTask(members.loadAll());
        QCOMPARE(idsOf(members.state()), QStringList{kBob} + others);
        QCOMPARE(members.state().totalCount(), 6);
        QVERIFY(!members.state().hasMore);

        waitForTask(members.refresh());
        // A refresh replaces the full list with the first page. totalCount therefore goes from 6
        // back to 3: it counts the members held, not the size of the group.
        QCOMPARE(members.state().totalCount(), 3);
        QVERIFY(members.state().hasMore);
    }

    void membersLoadedWithinTenMinutesAreNotLoadedAgain()
    {
        const QString groupId = createGroup(*m_bob, {kAnna});
        auto& members = holder(groupId);
        waitForTask(members.refreshIfStale());
        QCOMPARE(idsOf(members.state()), QStringList({kBob, kAnna}));

        QVERIFY(m_bench->admin().addMembers(groupId, {kCarol}).ok());
        m_clock.advanceMinutes(9);
        // Carol is already in the group at the service, so a list that still lacks her shows that
        // nothing was fetched after nine minutes.
        waitForTask(members.refreshIfStale());
        QCOMPARE(idsOf(members.state()), QStringList({kBob, kAnna}));

        // Nine and one make exactly ten minutes, which already counts as stale.
        m_clock.advanceMinutes(1);
        waitForTask(members.refreshIfStale());
        QCOMPARE(idsOf(members.state()), QStringList({kBob, kAnna, kCarol}));
        QCOMPARE(members.state().lastFetchedAt->toMSecsSinceEpoch(), m_clock.now);
    }

    void aFailedLoadKeepsTheMembers()
    {
        const QString groupId = createGroup(*m_bob, {kAnna, kCarol});
        auto& members = holder(groupId);
        waitForTask(members.loadAll());
        WorkGroupRepository bob(m_bob->groups());
        // Once removed, Anna may no longer read the member list, which makes her next load fail.
        waitForTask(bob.removeMember(groupId, kAnna));

        waitForTask(members.loadAll());
        QCOMPARE(members.state().errorKey, std::optional<QString>("errorRequestFailed"));
        QVERIFY(!members.state().isLoading);
        // The old list stays beside the error, with Anna still in it.
        QCOMPARE(idsOf(members.state()), QStringList({kBob, kAnna, kCarol}));
        QVERIFY(CapturedLog::install().contains(
            QStringLiteral("Fetch group members failed: %1").arg(im::code::kNotGroupMember)));
    }

    void theOwnerInvitesAndRemoves()
    {
        const QString groupId = createGroup(*m_anna, {kBob});
        auto& members = holder(groupId);
        waitForTask(members.loadAll());

        QVERIFY(!waitForTask(members.inviteMembers({})).sent);
        // An empty list is refused, but a list of blank ids counts as sent and changes nobody.
        QVERIFY(waitForTask(members.inviteMembers({QStringLiteral(" "), QString()})).sent);
        QCOMPARE(idsOf(members.state()), QStringList({kAnna, kBob}));

        // Started without waiting: the task runs up to its first suspension, so isMutating is set
        // as soon as the call returns.
        QCoro::Task<GroupMembersNotifier::Invitation> inviting = members.inviteMembers({kCarol});
        QVERIFY(members.state().isMutating);
        // One change at a time: while the invitation is under way, a removal or a second
        // invitation returns false at once and is not queued.
        QVERIFY(!waitForTask(members.removeMember(kBob)));
        QVERIFY(!waitForTask(members.inviteMembers({kCarol})).sent);
        const GroupMembersNotifier::Invitation invited = waitForTask(std::move(inviting));
        QVERIFY(invited.sent);
        QVERIFY(invited.notAdded.isEmpty());
        QVERIFY(!members.state().isMutating);
        QCOMPARE(idsOf(members.state()), QStringList({kAnna, kBob, kCarol}));

        const QDateTime fetched = *members.state().lastFetchedAt;
        // The clock moves so that a new fetch would carry a different time. The unchanged
        // lastFetchedAt below shows that the removal edited the held list without loading it
        // again.
        m_clock.advanceMinutes(1);
        // The spaces around the id are trimmed before it is used.
        QVERIFY(waitForTask(members.removeMember(QStringLiteral(" bob "))));
        QCOMPARE(idsOf(members.state()), QStringList({kAnna, kCarol}));
        QCOMPARE(*members.state().lastFetchedAt, fetched);
        QVERIFY(!members.state().isMutating);
        QVERIFY(!members.state().errorKey);
        WorkGroupRepository bob(m_bob->groups());
        // Bob can no longer read the group's name, so he was removed at the service and not just
        // from the held list.
        QCOMPARE(waitForTask(bob.fetchGroupName(groupId)), std::nullopt);
    }

    void aMemberWhoIsNotTheOwnerCannotRemove()
    {
        const QString groupId = createGroup(*m_bob, {kAnna, kCarol});
        auto& members = holder(groupId);
        waitForTask(members.loadAll());
        QVERIFY(!waitForTask(members.removeMember(kCarol)));
        QCOMPARE(members.state().errorKey, std::optional<QString>("errorRequestFailed"));
        QVERIFY(!members.state().isMutating);
        // Carol stays listed because a refused removal must not touch the members.
        QCOMPARE(idsOf(members.state()), QStringList({kBob, kAnna, kCarol}));

        // Anyone in the group may invite; the next action clears the error.
        m_bench->admin().setProfile(QStringLiteral("dan"), QStringLiteral("Dan"), {});
        QVERIFY(waitForTask(members.inviteMembers({QStringLiteral("dan")})).sent);
        QVERIFY(!members.state().errorKey);
        QCOMPARE(idsOf(members.state()), QStringList({kBob, kAnna, kCarol, "dan"}));
    }

    // What another member does to the group shows in a list held here, as it happens.
    void aHeldListFollowsWhatOthersDo()
    {
        const QString groupId = createGroup(*m_bob, {kAnna});
        auto& members = holder(groupId);
        waitForTask(members.loadAll());
        QCOMPARE(idsOf(members.state()), QStringList({kBob, kAnna}));

        WorkGroupRepository bob(m_bob->groups());
        waitForTask(bob.inviteUsers(groupId, {kCarol}));
        // Nothing is loaded on Anna's side after the first loadAll; the change has to arrive by
        // itself, so the test polls for up to ten seconds.
        QTRY_COMPARE_WITH_TIMEOUT(idsOf(members.state()), QStringList({kBob, kAnna, kCarol}),
                                  10000);
        waitForTask(bob.removeMember(groupId, kCarol));
        QTRY_COMPARE_WITH_TIMEOUT(idsOf(members.state()), QStringList({kBob, kAnna}), 10000);
        QVERIFY(!members.state().errorKey);
    }

    // The service takes 100 users per invitation and 500 with a new group: the rest go in
    // further invitations, and all of them arrive.
    void invitationsAndGroupsOverTheServiceLimitsKeepEveryone()
    {
        const QStringList extra = extraMembers(520);
        const QString groupId = createGroup(*m_anna, {kBob});
        auto& members = holder(groupId);
        // 250 people go out as invitations of 100, 100 and 50. With Anna and Bob that makes 252
        // members.
        QVERIFY(waitForTask(members.inviteMembers(extra.mid(0, 250))).notAdded.isEmpty());
        QCOMPARE(members.state().totalCount(), 252);
        // Skipping Anna and Bob leaves the invited ones, whose order must survive the split.
        QCOMPARE(idsOf(members.state()).mid(2), extra.mid(0, 250));

        const QString big = createGroup(*m_anna, extra);
        auto& bigMembers = holder(big);
        waitForTask(bigMembers.loadAll());
        // 500 join with the new group and 20 by a further invitation; with Anna as owner that is
        // 521.
        QCOMPARE(bigMembers.state().totalCount(), 521);
    }

    // Carol blocked Anna: Anna can neither invite her nor make a group with her, and is told
    // that Carol was not added, while a user she may invite in the same go is; Bob can invite
    // Carol.
    void aBlockedUserCannotPullTheBlockerIn()
    {
        QVERIFY(m_bench->admin().setBlacklist(kCarol, kAnna, true).ok());
        m_bench->admin().setProfile(QStringLiteral("dan"), QStringLiteral("Dan"), {});
        const QString groupId = createGroup(*m_anna, {kBob});
        auto& members = holder(groupId);
        waitForTask(members.loadAll());
        const GroupMembersNotifier::Invitation invited = waitForTask(
            members.inviteMembers({kCarol, QStringLiteral("dan"), QStringLiteral("nobody")}));
        QVERIFY(invited.sent);
        // "nobody" has no profile and is reported beside Carol. A partly refused invitation still
        // counts as sent, so callers have to look at notAdded as well.
        QCOMPARE(invited.notAdded, QStringList({kCarol, QStringLiteral("nobody")}));
        QCOMPARE(idsOf(members.state()), QStringList({kAnna, kBob, QStringLiteral("dan")}));

        WorkGroupRepository anna(m_anna->groups());
        // Creating a group is stricter than inviting: one blocked member makes the whole call
        // throw, although Bob alone would be accepted.
        QVERIFY_THROWS_EXCEPTION(
            WorkGroupException,
            waitForTask(anna.createWorkGroup(QStringLiteral("With Carol"), {kBob, kCarol})));

        WorkGroupRepository bob(m_bob->groups());
        // The empty list means that nobody was left out; the block concerns Anna, not the group
        // she owns.
        QCOMPARE(waitForTask(bob.inviteUsers(groupId, {kCarol})), QStringList());
        waitForTask(members.loadAll());
        QCOMPARE(idsOf(members.state()), QStringList({kAnna, kBob, QStringLiteral("dan"), kCarol}));
    }

    // The service counts a group name as the client does: 30 user-perceived characters.
    void theServiceTakesGroupNamesOfThirtyCharacters()
    {
        WorkGroupRepository anna(m_anna->groups());
        // Each of these is a thumb plus a skin tone, four UTF-16 units. The name is 120 units long
        // but counts as 30 characters, so a check on QString::size would refuse it.
        const QString thirty = QStringLiteral("👍🏽").repeated(30);
        const QString groupId = waitForTask(anna.createWorkGroup(thirty, {kBob}));
        QCOMPARE(waitForTask(anna.fetchGroupName(groupId)), std::optional<QString>(thirty));
        QVERIFY_THROWS_EXCEPTION(WorkGroupException,
                                 waitForTask(anna.createWorkGroup(QString(31, u'a'), {kBob})));
        QVERIFY_THROWS_EXCEPTION(WorkGroupException,
                                 waitForTask(anna.updateGroupName(groupId, thirty + u'x')));
        // The refused rename to 31 characters leaves the earlier name in place.
        QCOMPARE(waitForTask(anna.fetchGroupName(groupId)), std::optional<QString>(thirty));
    }

    void theOwnMemberFollowsTheProfile()
    {
        const QString groupId = createGroup(*m_bob, {kAnna});
        auto& members = holder(groupId);
        waitForTask(members.loadAll());
        // A copy taken beforehand, to show at the end that the profile changes touched no entry
        // but Anna's.
        const GroupMemberInfo bobBefore = *members.state().memberById(kBob);

        ProfileUpdate rename;
        rename.displayName = QStringLiteral("Anya");
        rename.avatarUrl = QStringLiteral("https://example.com/anya.png");
        waitForTask(auth().updateProfile(rename));
        GroupMemberInfo self = *members.state().memberById(kAnna);
        QCOMPARE(self.displayName, QStringLiteral("Anya"));
        QCOMPARE(self.faceUrl, std::optional<QString>("https://example.com/anya.png"));
        // The role belongs to the membership, not the profile, so it must survive the update.
        QCOMPARE(self.role, 1);

        ProfileUpdate clear;
        // An avatar set to an empty string clears the picture, while the display name left unset
        // here keeps its value.
        clear.avatarUrl = QString();
        waitForTask(auth().updateProfile(clear));
        self = *members.state().memberById(kAnna);
        QCOMPARE(self.displayName, QStringLiteral("Anya"));
        QCOMPARE(self.faceUrl, std::nullopt);
        QCOMPARE(*members.state().memberById(kBob), bobBefore);
    }

    void signingOutForgetsTheMembers()
    {
        const QString groupId = createGroup(*m_bob, {kAnna});
        auto& members = holder(groupId);
        waitForTask(members.loadAll());
        QCOMPARE(members.state().totalCount(), 2);

        // A load that was under way when the session ended lands nowhere: the holder is gone,
        // and the one the next use makes starts empty.
        QPointer<GroupMembersNotifier> ended = &members;
        // Left unfinished on purpose, so that the sign-out happens while the load is still
        // running.
        QCoro::Task<void> loading = members.loadAll();
        waitForTask(auth().signOut());
        // The QPointer turns null when the holder is destroyed; the members reference is dangling
        // from here on.
        QVERIFY(!ended);
        // The task must still come to an end even though the holder that started it no longer
        // exists.
        waitForTask(std::move(loading));
        QCOMPARE(holder(groupId).state(), GroupMembersState());
    }
};

QTEST_MAIN(GroupMembersNotifierTest)
#include "tst_group_members_notifier.moc"
