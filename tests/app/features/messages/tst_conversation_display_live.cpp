/*
 * Signs one or more programs in against a fresh server and checks what the title, peer-profile and
 * group-avatar holders show and what they store. A test usually builds records with c2c() or
 * group(), hands them to syncWith() and polls the getters until the look-ups have landed; the
 * first test lets the conversation list feed the holders instead. Changes come either from another
 * user's SDK, and so travel through the server, or from a direct call on a holder. A program must
 * be connected before it creates a group, and a test clock must be in place before sign-in.
 */
#include "app/core/logger/captured_log.h"
#include "app/features/im/im_test_app.h"
#include "app/features/messages/manual_display_clock.h"
#include "features/im/data/await_im_result.h"
#include "features/messages/data/conversation_display_cache.h"
#include "features/messages/providers/conversation_display_names_notifier.h"
#include "features/messages/providers/conversation_group_avatars_notifier.h"
#include "features/messages/providers/conversation_list_notifier.h"
#include "features/messages/providers/conversation_peer_profiles_notifier.h"
#include "im/message_manager.h"
#include "localserver/testing/test_server.h"

#include <QJsonDocument>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// The phone signs a user in, while the id addresses the same user in records, groups and messages.
// Each pair has to match an account the server knows.
const QString kWangPhone = QStringLiteral("+8613800138001");
const QString kAnnaPhone = QStringLiteral("+79161234567");
const QString kEmilyPhone = QStringLiteral("+12025550123");
const QString kWangId = QStringLiteral("u1000001");
const QString kAnnaId = QStringLiteral("u1000002");
const QString kEmilyId = QStringLiteral("u1000003");
// An upper bound for polling. The waits end as soon as their condition holds, so a larger value
// costs time only when a test fails.
constexpr int kTimeoutMs = 20000;

// Builds a one-to-one record as the list would hold it: for user u1000002 the conversation id is
// c2c_u1000002.
im::ConversationRecord c2c(const QString& userId, const QString& showName = {})
{
    im::ConversationRecord record;
    record.conversationID = QStringLiteral("c2c_") + userId;
    record.type = im::ConversationType::C2c;
    record.userID = userId;
    // Only a null name falls back to the id. An empty but non-null string stays empty.
    record.showName = showName.isNull() ? userId : showName;
    return record;
}

// The group counterpart of c2c(). Without a name the record is titled by its own id, which the
// naming rules treat as "no name yet", so syncing it starts a look-up.
im::ConversationRecord group(const QString& groupId, const QString& showName = {})
{
    im::ConversationRecord record;
    record.conversationID = QStringLiteral("group_") + groupId;
    record.type = im::ConversationType::Group;
    record.groupID = groupId;
    record.showName = showName.isNull() ? groupId : showName;
    return record;
}

// Asks the IM service, as `viewer`, for a user's nickname. Failure, missing data and an empty list
// all give an empty string, so callers can poll this until the profile has arrived.
QString imNickName(ImTestApp& viewer, const QString& userId)
{
    const auto result =
        waitForTask(awaitImResult(viewer.sdk().friendshipManager().fetchUsersInfo({userId})));
    return result.ok() && result.data && !result.data->isEmpty() ? result.data->first().nickName
                                                                 : QString();
}

// Returns the new group's id, or an empty string on failure. The creator is not listed in
// `members` but does count as a member, so one name here makes a group of two. No group name is
// set, which leaves the title to be built from the members.
QString createGroup(ImTestApp& owner, const QStringList& members)
{
    im::CreateGroupParams params;
    for (const QString& member : members) {
        params.initialMembers.append({member, im::member_role::kOrdinary});
    }
    const auto result = waitForTask(awaitImResult(owner.sdk().groupManager().createGroup(params)));
    return result.ok() && result.data ? *result.data : QString();
}

// A text from `from` to a user or, with `groupId`, into that group.
bool sendText(ImTestApp& from, const QString& userId, const QString& groupId, const QString& text)
{
    // Callers fill either the user or the group and pass an empty string for the other.
    im::SendOptions options;
    options.receiverUserId = userId;
    options.groupId = groupId;
    auto& messages = from.sdk().messageManager();
    const auto made = messages.makeTextMessage(text);
    // If no message could be made, the condition stops here: nothing is posted and the result is
    // false.
    return made.data && waitForTask(awaitImResult(messages.postMessage(*made.data, options))).ok();
}

// Reads the raw cache text of one user. A missing entry and an empty one look the same here, so
// tests that need an entry to be gone ask contains() instead.
QString storedEntry(ImTestApp& app, const QString& prefix, const QString& userId)
{
    return app.preferences->getString(ConversationDisplayCache::keyFor(prefix, userId))
        .value_or(QString());
}

} // namespace

// Titles, peer profiles and group avatars of real session holders against the local IM service:
// three demo users with their own SDK clients, groups made by them, renames and profile changes
// arriving as the service's events, the look-up windows on a test clock, and sign-out with the
// next user on the same program.
class ConversationDisplayLiveTest : public QObject {
    Q_OBJECT

private:
    // Replaced before each test, so groups, renames and messages do not carry over. The programs
    // are locals of the test functions and are therefore gone before cleanup() drops the server.
    std::unique_ptr<localserver::TestServer> m_server;

    // The clock is borrowed, not owned. Tests declare it before the program, so that it is
    // destroyed after it.
    std::unique_ptr<ImTestApp> signedIn(const QString& phone, ManualDisplayClock* clock = nullptr)
    {
        auto app = std::make_unique<ImTestApp>(m_server->baseUrl());
        if (clock) {
            // Set before signIn(), so that whatever reads the clock during sign-in already gets
            // the test's one. The cast passes it as the interface type.
            app->container.overrideWithValue(displayClockProvider,
                                             static_cast<DisplayClock*>(clock));
        }
        app->signIn(phone);
        return app;
    }

    // Runs the event loop while it waits and returns false on timeout, leaving the caller's
    // QVERIFY to fail the test.
    static bool connected(ImTestApp& app)
    {
        return QTest::qWaitFor([&app] { return app.imStatus() == ImConnectionStatus::connected; },
                               kTimeoutMs);
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    void init()
    {
        // If the server does not start, the failed check in init() makes Qt Test skip the test
        // function.
        m_server = std::make_unique<localserver::TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        // Messages from an earlier test would otherwise be counted by the tests that read the log.
        CapturedLog::install().clear();
    }

    void cleanup() { m_server.reset(); }

    // The holders follow the real conversation list: conversations that arrive get their title,
    // peer profile and member tiles without anyone handing the list over.
    void conversationsArrivingInTheListGetTitlesProfilesAndAvatars()
    {
        auto anna = signedIn(kAnnaPhone);
        auto wang = signedIn(kWangPhone);
        QVERIFY(connected(*anna) && connected(*wang));
        // Anna's nickname has to be visible to Wang before the group exists. A title built earlier
        // could carry her id in place of her name, and a usable title stays through later unforced
        // syncs.
        QTRY_VERIFY_WITH_TIMEOUT(!imNickName(*wang, kAnnaId).isEmpty(), kTimeoutMs);
        // The holders are read before there is any conversation, and syncWith() is not called in
        // this test, so what they show later comes from following the list.
        auto& names = wang->container.read(conversationDisplayNamesProvider);
        auto& peers = wang->container.read(conversationPeerProfilesProvider);
        auto& avatars = wang->container.read(conversationGroupAvatarsProvider);
        auto& list = wang->container.read(conversationListProvider);
        QTRY_COMPARE_WITH_TIMEOUT(list.state().status, ConversationListStatus::ready, kTimeoutMs);

        const QString groupId = createGroup(*anna, {kWangId});
        QVERIFY(!groupId.isEmpty());
        QVERIFY(sendText(*anna, {}, groupId, QStringLiteral("hello team")));
        QVERIFY(sendText(*anna, kWangId, {}, QStringLiteral("hello Wang")));
        const QString teamId = QStringLiteral("group_") + groupId;
        const QString annaId = QStringLiteral("c2c_") + kAnnaId;
        // Both conversations must be present before the results of find() are dereferenced below.
        QTRY_VERIFY_WITH_TIMEOUT(list.state().find(teamId) && list.state().find(annaId),
                                 kTimeoutMs);
        // Copies, not references: the list state can change while the checks below run the event
        // loop.
        const im::ConversationRecord team = *list.state().find(teamId);
        const im::ConversationRecord withAnna = *list.state().find(annaId);

        // Wang's own name is left out of his title for the group, so only Anna remains. She
        // appears under her nickname here, although Wang has a remark for her that titles their
        // one-to-one conversation below.
        QTRY_COMPARE_WITH_TIMEOUT(names.titleFor(team), QStringLiteral("Анна Смирнова"),
                                  kTimeoutMs);
        // Unlike the title, the avatar tiles include the viewer: Anna and Wang make two, with the
        // group's creator first.
        QTRY_COMPARE_WITH_TIMEOUT(avatars.membersFor(team).size(), 2, kTimeoutMs);
        QCOMPARE(avatars.membersFor(team).first().userId, kAnnaId);
        QTRY_COMPARE_WITH_TIMEOUT(peers.titleFor(withAnna), QStringLiteral("安娜"), kTimeoutMs);
        // The cache is polled separately because the entry may be written after the members are
        // already visible.
        QTRY_VERIFY_WITH_TIMEOUT(
            storedEntry(*wang, ConversationDisplayCache::kGroupAvatarsKey, kWangId)
                .contains(kAnnaId),
            kTimeoutMs);
    }

    void groupTitleComesFromMembersAndFollowsRenames()
    {
        auto anna = signedIn(kAnnaPhone);
        auto emily = signedIn(kEmilyPhone);
        auto wang = signedIn(kWangPhone);
        QVERIFY(connected(*anna) && connected(*emily) && connected(*wang));
        QTRY_VERIFY_WITH_TIMEOUT(!imNickName(*wang, kAnnaId).isEmpty() &&
                                     !imNickName(*wang, kEmilyId).isEmpty(),
                                 kTimeoutMs);
        const QString groupId = createGroup(*wang, {kAnnaId, kEmilyId});
        QVERIFY(!groupId.isEmpty());

        auto& names = wang->container.read(conversationDisplayNamesProvider);
        const im::ConversationRecord unnamed = group(groupId);
        // Before any sync the holder knows nothing of the group and falls back to the record's own
        // name, here the id.
        QCOMPARE(names.titleFor(unnamed), groupId);
        names.syncWith({unnamed});
        // Wang is the viewer and is skipped; the other two names are joined with the ideographic
        // comma.
        const QString fromMembers = QStringLiteral("Анна Смирнова、Emily Carter");
        QTRY_COMPARE_WITH_TIMEOUT(names.titleFor(unnamed), fromMembers, kTimeoutMs);
        // Checked without polling: once the title is visible, the stored entry must carry it too.
        QVERIFY(storedEntry(*wang, ConversationDisplayCache::kDisplayNamesKey, kWangId)
                    .contains(fromMembers));

        // A usable title stays through unforced syncs; a rename event replaces it.
        names.syncWith({group(groupId, QStringLiteral("Other"))});
        // That something does not happen cannot be polled for, so a fixed pause gives a wrong
        // replacement time to show itself.
        QTest::qWait(300);
        QCOMPARE(names.titleFor(unnamed), fromMembers);
        // Anna makes the change, so Wang's program can learn of it only through the server.
        im::GroupInfoUpdate rename;
        rename.groupID = groupId;
        rename.groupName = QStringLiteral("Team");
        QVERIFY(
            waitForTask(awaitImResult(anna->sdk().groupManager().updateGroupInfo(rename))).ok());
        // The record still carries the id as its name, so "Team" can only come from the holder's
        // state.
        QTRY_COMPARE_WITH_TIMEOUT(names.titleFor(unnamed), QStringLiteral("Team"), kTimeoutMs);

        // A forced refresh takes the list's own name again.
        names.syncWith({group(groupId, QStringLiteral("Other"))});
        // refresh() takes no list; the sync just before supplies the record named "Other".
        // Awaiting the task is enough, so the title is compared at once.
        waitForTask(names.refresh());
        QCOMPARE(names.titleFor(unnamed), QStringLiteral("Other"));

        // A title of spaces only is ignored and leaves the current one in place.
        names.updateGroupTitle(groupId, QStringLiteral("   "));
        QCOMPARE(names.titleFor(unnamed), QStringLiteral("Other"));
    }

    void peerProfilesAndGroupAvatarsFollowFriendChanges()
    {
        auto anna = signedIn(kAnnaPhone);
        auto wang = signedIn(kWangPhone);
        QVERIFY(connected(*anna) && connected(*wang));
        QTRY_VERIFY_WITH_TIMEOUT(!imNickName(*wang, kAnnaId).isEmpty(), kTimeoutMs);
        const QString groupId = createGroup(*wang, {kAnnaId});
        QVERIFY(!groupId.isEmpty());

        auto& peers = wang->container.read(conversationPeerProfilesProvider);
        auto& avatars = wang->container.read(conversationGroupAvatarsProvider);
        const im::ConversationRecord withAnna = c2c(kAnnaId);
        // A phone number as the name counts as no name, so Emily still needs a look-up although
        // the record is not titled by her id.
        const im::ConversationRecord withEmily = c2c(kEmilyId, QStringLiteral("+12025550123"));
        const im::ConversationRecord team = group(groupId);
        // Both holders get the same mixed list and must pick out their own kind: peers keeps
        // nothing for the group, and avatars nothing for the one-to-one conversations.
        peers.syncWith({withAnna, withEmily, team});
        avatars.syncWith({withAnna, withEmily, team});

        // Wang's remark for Anna wins over her name; Emily has no remark.
        QTRY_COMPARE_WITH_TIMEOUT(peers.titleFor(withAnna), QStringLiteral("安娜"), kTimeoutMs);
        // The pointer-like result is used unchecked because the title just seen can only come from
        // a stored profile; the record itself is named by id.
        QCOMPARE(peers.profileForUserId(kAnnaId)->friendRemark, QStringLiteral("安娜"));
        QTRY_COMPARE_WITH_TIMEOUT(peers.titleFor(withEmily), QStringLiteral("Emily Carter"),
                                  kTimeoutMs);
        QVERIFY(!peers.profileFor(team));
        QTRY_COMPARE_WITH_TIMEOUT(avatars.membersFor(team).size(), 2, kTimeoutMs);
        // Wang created the group and comes first, which puts Anna at index 1. The checks on at(1)
        // below rely on this order.
        QCOMPARE(avatars.membersFor(team).first().userId, kWangId);
        QCOMPARE(avatars.membersFor(team).first().role, im::member_role::kOwner);
        QVERIFY(avatars.membersFor(withAnna).isEmpty());

        // Anna's new avatar reaches Wang as a friend change: both holders take it.
        const QString face = QStringLiteral("https://img.example/anna.png");
        im::SelfProfileUpdate update;
        update.faceUrl = face;
        QVERIFY(waitForTask(awaitImResult(anna->sdk().updateSelfProfile(update))).ok());
        QTRY_COMPARE_WITH_TIMEOUT(peers.faceUrlFor(withAnna), std::optional(face), kTimeoutMs);
        // The change carried a new picture, and taking it must not lose the remark that titles the
        // conversation.
        QCOMPARE(peers.titleFor(withAnna), QStringLiteral("安娜"));
        QTRY_COMPARE_WITH_TIMEOUT(avatars.membersFor(team).at(1).faceUrl, std::optional(face),
                                  kTimeoutMs);
        QVERIFY(
            storedEntry(*wang, ConversationDisplayCache::kGroupAvatarsKey, kWangId).contains(face));

        // An empty face URL keeps the stored one.
        avatars.updateMemberEverywhere(kAnnaId, QStringLiteral("Anya"), QString());
        QCOMPARE(avatars.membersFor(team).at(1).faceUrl, std::optional(face));
        QCOMPARE(avatars.membersFor(team).at(1).displayName, QStringLiteral("Anya"));

        // A remark set on the profile page names the peer at once.
        peers.updateFriendRemark(kEmilyId, QStringLiteral("Neighbour"));
        QCOMPARE(peers.titleFor(withEmily), QStringLiteral("Neighbour"));
        // A remark for a user without a profile is dropped; it must not create an entry.
        peers.updateFriendRemark(QStringLiteral("u404"), QStringLiteral("Nobody"));
        QVERIFY(!peers.profileForUserId(QStringLiteral("u404")));
    }

    void groupAvatarsAreFetchedAgainOnlyAfterAnHour()
    {
        ManualDisplayClock clock;
        auto wang = signedIn(kWangPhone, &clock);
        QVERIFY(connected(*wang));
        const QString groupId = createGroup(*wang, {kAnnaId, kEmilyId});
        QVERIFY(!groupId.isEmpty());
        auto& avatars = wang->container.read(conversationGroupAvatarsProvider);
        const im::ConversationRecord team = group(groupId);
        avatars.syncWith({team});
        // The creator and two members make three.
        QTRY_COMPARE_WITH_TIMEOUT(avatars.membersFor(team).size(), 3, kTimeoutMs);

        // The removal alone does not shrink the tiles. They keep showing three members until the
        // group is fetched again.
        QVERIFY(waitForTask(
                    awaitImResult(wang->sdk().groupManager().removeFromGroup(groupId, {kEmilyId})))
                    .ok());
        // At 59 minutes the last fetch still counts. Adding another conversation to the list does
        // not get the group fetched early either.
        clock.advanceMinutes(59);
        avatars.syncWith({team, c2c(kAnnaId)});
        // This pause is real time, enough for a wrongly started fetch to land, while the test
        // clock stands still.
        QTest::qWait(1000);
        QCOMPARE(avatars.membersFor(team).size(), 3);
        // 59 + 1 = 60 minutes: the window ends at exactly one hour, and the next sync brings the
        // count from 3 down to 2.
        clock.advanceMinutes(1);
        avatars.syncWith({team});
        QTRY_COMPARE_WITH_TIMEOUT(avatars.membersFor(team).size(), 2, kTimeoutMs);
    }

    void failedGroupLookUpsWaitBeforeTheNextTry()
    {
        ManualDisplayClock clock;
        auto wang = signedIn(kWangPhone, &clock);
        QVERIFY(connected(*wang));
        auto& names = wang->container.read(conversationDisplayNamesProvider);
        const QString failure = QStringLiteral("Fetch group members failed");
        // Each failed look-up logs this text once, so counting it in the log counts the attempts.
        const auto failures = [&failure] { return CapturedLog::install().text().count(failure); };
        const im::ConversationRecord missing = group(QStringLiteral("g_missing"));
        // Cleared after sign-in, so that only attempts made for the missing group are counted.
        CapturedLog::install().clear();

        names.syncWith({missing});
        QTRY_COMPARE_WITH_TIMEOUT(failures(), 1, kTimeoutMs);
        // A failed look-up leaves the record's own name as the title.
        QCOMPARE(names.titleFor(missing), QStringLiteral("g_missing"));
        // Every new list state (an incoming message) must not ask again at once.
        for (int i = 0; i < 3; ++i) {
            names.syncWith({missing});
            QTest::qWait(300);
        }
        QCOMPARE(failures(), 1);
        // 31 seconds is past the first wait, so the next sync asks again and the count goes from 1
        // to 2.
        clock.now += 31'000;
        names.syncWith({missing});
        QTRY_COMPARE_WITH_TIMEOUT(failures(), 2, kTimeoutMs);
        // A forced refresh does not wait.
        waitForTask(names.refresh());
        // The clock has not moved since the second failure, so a third attempt shows that
        // refresh() passes over the wait.
        QCOMPARE(failures(), 3);
    }

    // Only Anna's program runs on the test clock; Emily's just changes her name on the server.
    void peerIsResolvedAgainOnlyAfterTenMinutes()
    {
        ManualDisplayClock clock;
        auto emily = signedIn(kEmilyPhone);
        auto anna = signedIn(kAnnaPhone, &clock);
        QVERIFY(connected(*anna) && connected(*emily));
        auto& peers = anna->container.read(conversationPeerProfilesProvider);

        waitForTask(peers.ensurePeerProfile(kEmilyId));
        QCOMPARE(peers.profileForUserId(kEmilyId)->displayName, QStringLiteral("Emily Carter"));
        ProfileUpdate rename;
        rename.displayName = QStringLiteral("Em");
        // Anna's program keeps the old name after this; only a new look-up brings the new one.
        waitForTask(emily->auth().updateProfile(rename));

        clock.advanceMinutes(9);
        // Nine minutes is inside the window. The id comes with a leading space, and the entry
        // under the plain id must stay as it was.
        waitForTask(peers.ensurePeerProfile(QStringLiteral(" ") + kEmilyId));
        QCOMPARE(peers.profileForUserId(kEmilyId)->displayName, QStringLiteral("Emily Carter"));
        // 9 + 1 = 10 minutes: the window ends at exactly ten, so this call asks the server again.
        clock.advanceMinutes(1);
        waitForTask(peers.ensurePeerProfile(kEmilyId));
        QCOMPARE(peers.profileForUserId(kEmilyId)->displayName, QStringLiteral("Em"));
    }

    void signOutEmptiesEverythingAndTheNextUserStartsClean()
    {
        auto anna = signedIn(kAnnaPhone);
        auto app = signedIn(kWangPhone);
        QVERIFY(connected(*anna) && connected(*app));
        const QString groupId = createGroup(*app, {kAnnaId});
        // Read at each use: the holders belong to the session, and each session has its own.
        const auto names = [&]() -> ConversationDisplayNamesNotifier& {
            return app->container.read(conversationDisplayNamesProvider);
        };
        const auto peers = [&]() -> ConversationPeerProfilesNotifier& {
            return app->container.read(conversationPeerProfilesProvider);
        };
        const auto avatars = [&]() -> ConversationGroupAvatarsNotifier& {
            return app->container.read(conversationGroupAvatarsProvider);
        };
        // Two peers and one group, hence the expected two peer profiles and at least one title and
        // one avatar entry.
        const QList list{c2c(kAnnaId), c2c(kEmilyId), group(groupId)};
        names().syncWith(list);
        peers().syncWith(list);
        avatars().syncWith(list);
        QTRY_VERIFY_WITH_TIMEOUT(!names().state().isEmpty() && peers().state().size() == 2 &&
                                     !avatars().state().isEmpty(),
                                 kTimeoutMs);
        const QStringList prefixes{ConversationDisplayCache::kDisplayNamesKey,
                                   ConversationDisplayCache::kPeerProfilesKey,
                                   ConversationDisplayCache::kGroupAvatarsKey};
        for (const QString& prefix : prefixes) {
            // The entries must exist first, or their absence after sign-out would prove nothing.
            QVERIFY(!storedEntry(*app, prefix, kWangId).isEmpty());
        }

        // A sync still under way when the session ends must not write the old user's data.
        names().syncWith({group(groupId)});
        peers().syncWith({c2c(kEmilyId, QStringLiteral("Emily"))});
        waitForTask(app->auth().signOut());
        // Read right after sign-out with no polling: the holders must be empty by the time the
        // task ends.
        QVERIFY(names().state().isEmpty());
        QVERIFY(peers().state().isEmpty());
        QVERIFY(avatars().state().isEmpty());
        // Gives the look-ups started before sign-out time to finish and try to save.
        QTest::qWait(500);
        for (const QString& prefix : prefixes) {
            // contains() is used because even an entry with empty text must not be left behind.
            QVERIFY2(!app->preferences->contains(ConversationDisplayCache::keyFor(prefix, kWangId)),
                     qPrintable(prefix));
        }

        // The same program and preference store, now with another user.
        app->signIn(kAnnaPhone);
        QVERIFY(connected(*app));
        QTest::qWait(500);
        // What the holders hold now comes from Anna's own list (the group is hers too).
        const ConversationListState& annasList =
            app->container.read(conversationListProvider).state();
        // Holds for an empty list of ids too, so it forbids foreign entries without requiring any
        // of Anna's own.
        const auto onlyAnnas = [&annasList](const QStringList& ids) {
            return std::all_of(ids.cbegin(), ids.cend(),
                               [&annasList](const QString& id) { return annasList.find(id); });
        };
        QVERIFY(onlyAnnas(names().state().keys()));
        QVERIFY(onlyAnnas(avatars().state().keys()));
        // Nobody has sent a message in this test, so no one-to-one conversation has brought a peer
        // to Anna.
        QVERIFY(peers().state().isEmpty());
        peers().syncWith({c2c(kWangId)});
        QTRY_VERIFY_WITH_TIMEOUT(peers().profileForUserId(kWangId), kTimeoutMs);
        QCOMPARE(peers().state().size(), 1);
        // The profile Anna looked up about Wang is stored under her id, the owner of the cache,
        // not under his.
        QVERIFY(!storedEntry(*app, ConversationDisplayCache::kPeerProfilesKey, kAnnaId).isEmpty());
        QVERIFY(!app->preferences->contains(
            ConversationDisplayCache::keyFor(ConversationDisplayCache::kPeerProfilesKey, kWangId)));
    }

    void signInRestoresTheUsersCacheAndFetchesRestoredGroupsAgain()
    {
        auto anna = signedIn(kAnnaPhone);
        QVERIFY(connected(*anna));
        const QString groupId = createGroup(*anna, {kWangId});
        // Built without signedIn(), because the preferences must be filled before the sign-in that
        // reads them.
        auto app = std::make_unique<ImTestApp>(m_server->baseUrl());
        // A member who is not in the real group, so cached and fetched tiles can be told apart.
        const QJsonObject stale{{QStringLiteral("user_id"), QStringLiteral("u0")},
                                {QStringLiteral("display_name"), QStringLiteral("Gone")},
                                {QStringLiteral("role"), 0}};
        app->preferences->setString(
            ConversationDisplayCache::keyFor(ConversationDisplayCache::kGroupAvatarsKey, kWangId),
            QString::fromUtf8(
                QJsonDocument(QJsonObject{{QStringLiteral("group_") + groupId, QJsonArray{stale}}})
                    .toJson()));
        // No such group was created, so this title can only reach the holder from the cache.
        app->preferences->setString(
            ConversationDisplayCache::keyFor(ConversationDisplayCache::kDisplayNamesKey, kWangId),
            QStringLiteral("{\"group_gX\":\"Cached\"}"));
        app->signIn(kWangPhone);
        // The session's own holders: those of the signed-out time ended with it.
        auto& names = app->container.read(conversationDisplayNamesProvider);
        auto& avatars = app->container.read(conversationGroupAvatarsProvider);
        QTRY_COMPARE_WITH_TIMEOUT(names.state().value(QStringLiteral("group_gX")),
                                  QStringLiteral("Cached"), kTimeoutMs);
        const im::ConversationRecord team = group(groupId);
        // One tile means the stale entry was restored; the real group has two members.
        QTRY_COMPARE_WITH_TIMEOUT(avatars.membersFor(team).size(), 1, kTimeoutMs);
        QVERIFY(connected(*app));
        // A restored entry does not count as a fetch. No test clock is set and no hour has passed,
        // yet this sync replaces the stale member with the real two.
        avatars.syncWith({team});
        QTRY_COMPARE_WITH_TIMEOUT(avatars.membersFor(team).size(), 2, kTimeoutMs);
        QCOMPARE(avatars.membersFor(team).first().userId, kAnnaId);
    }
};

// Supplies main() with an application object, whose event loop the waits need. The class is
// declared in a .cpp file, so its moc output has to be included below.
QTEST_MAIN(ConversationDisplayLiveTest)
#include "tst_conversation_display_live.moc"
