/*
 * Checks the naming rules, the retry wait, the JSON forms and the per-user cache by direct calls,
 * with no server and no sign-in. The rules are tested as tables: a _data function fills rows, and
 * the function of the same name runs once for each row. The cache tests work on a temporary
 * preference store and look at its raw keys beside the cache's own results, so they fix the stored
 * format as well as the behaviour. Times are passed to the backoff as plain numbers, so nothing
 * has to wait.
 */
#include "app/core/logger/captured_log.h"
#include "features/conversation/models/group_member_info.h"
#include "features/conversation/utils/conversation_display_name_resolver.h"
#include "features/messages/data/conversation_display_cache.h"
#include "features/messages/models/conversation_peer_profile.h"
#include "features/messages/utils/lookup_backoff.h"
#include "im/conversation_record.h"
#include "im/group_records.h"
#include "support/temp_preference_store.h"
#include "support/wait_for_task.h"

#include <QTest>

#include <limits>

// Lets the record types be used as table columns, which Qt Test stores as QVariant. The macro has
// to stand outside any namespace, hence its place above the anonymous one.
Q_DECLARE_METATYPE(im::ConversationRecord)
Q_DECLARE_METATYPE(im::GroupMember)

namespace {

using Resolver = ConversationDisplayNameResolver;

// The name is taken as given, with no fallback to the id, so rows can test an empty one.
im::ConversationRecord c2c(const QString& userId, const QString& showName)
{
    im::ConversationRecord record;
    record.conversationID = QStringLiteral("c2c_") + userId;
    record.type = im::ConversationType::C2c;
    record.userID = userId;
    record.showName = showName;
    return record;
}

im::ConversationRecord group(const QString& groupId, const QString& showName)
{
    im::ConversationRecord record;
    record.conversationID = QStringLiteral("group_") + groupId;
    record.type = im::ConversationType::Group;
    record.groupID = groupId;
    record.showName = showName;
    return record;
}

// Names left out are null strings and count as missing, which lets a row set only those that
// matter.
im::GroupMember member(const QString& userId, const QString& nameCard = {},
                       const QString& nickName = {}, const QString& remark = {})
{
    im::GroupMember result;
    result.userID = userId;
    result.nameCard = nameCard;
    result.nickName = nickName;
    result.friendRemark = remark;
    return result;
}

} // namespace

// The naming rules of conversations and the per-user display caches over the real preference
// store, damaged entries included.
class ConversationDisplayRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    // A phone number is an optional plus and at least seven digits, with outer spaces ignored.
    void looksLikePhoneNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("phone");
        QTest::newRow("seven digits") << "1234567" << true;
        QTest::newRow("plus and seven digits") << "+1234567" << true;
        QTest::newRow("padded") << "  +8613800138001 " << true;
        QTest::newRow("six digits") << "123456" << false;
        // Eight digits would be enough, but the dash rules the text out.
        QTest::newRow("dash inside") << "12-345678" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("plus only") << "+" << false;
        // Seven digits by Unicode, yet refused: only ASCII digits count, so a check with
        // QChar::isDigit() would break this row.
        QTest::newRow("arabic-indic digits") << "١٢٣٤٥٦٧" << false;
    }

    void looksLikePhoneNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, phone);
        QCOMPARE(Resolver::looksLikePhoneNumber(text), phone);
    }

    void immediateTitle_data()
    {
        QTest::addColumn<im::ConversationRecord>("conversation");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("needsResolution");
        QTest::newRow("peer named by id") << c2c("u100", "u100") << "u100" << true;
        // A phone number is not shown as a title. The id takes its place until a look-up finds a
        // name.
        QTest::newRow("peer named by phone") << c2c("u100", "+86138001380011") << "u100" << true;
        QTest::newRow("peer with a name") << c2c("u100", " Anna ") << "Anna" << false;
        QTest::newRow("group named by id") << group("g1", "g1") << "g1" << true;
        QTest::newRow("group with a name") << group("g1", "Team") << "Team" << false;
        // The title is empty, but without a group id there is nothing to look up, so no resolution
        // is asked for.
        QTest::newRow("group without id") << group("", "") << "" << false;
        // The type is left at its default, and the title falls back to the conversation id.
        im::ConversationRecord other;
        other.conversationID = QStringLiteral("system_1");
        QTest::newRow("other type") << other << "system_1" << false;
    }

    void immediateTitle()
    {
        QFETCH(im::ConversationRecord, conversation);
        QFETCH(QString, title);
        QFETCH(bool, needsResolution);
        // Title and need for a look-up are checked on the same record, since a title that is only
        // a placeholder must also ask for resolution.
        QCOMPARE(Resolver::immediateTitle(conversation), title);
        QCOMPARE(Resolver::needsResolution(conversation), needsResolution);
    }

    // The records have empty names, so the result depends only on the stored title and the ids.
    void storedTitleUsable_data()
    {
        QTest::addColumn<im::ConversationRecord>("conversation");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("usable");
        QTest::newRow("group id as title") << group("g1", "") << "g1" << false;
        QTest::newRow("spaces") << group("g1", "") << "   " << false;
        QTest::newRow("a name") << group("g1", "") << "Team" << true;
        QTest::newRow("phone for a peer") << c2c("u1", "") << "1234567" << false;
        // The digits refused for a peer are accepted here: the group's id is empty, so the title
        // does not equal it.
        QTest::newRow("no group id") << group("", "") << "1234567" << true;
    }

    void storedTitleUsable()
    {
        QFETCH(im::ConversationRecord, conversation);
        QFETCH(QString, title);
        QFETCH(bool, usable);
        QCOMPARE(Resolver::isStoredTitleUsable(conversation, title), usable);
    }

    void groupTitleFromMembers_data()
    {
        QTest::addColumn<QList<im::GroupMember>>("members");
        QTest::addColumn<QString>("title");
        // "me" is skipped. u1 has both names and the name card wins, u2 has an empty card and
        // gives the nickname, and u9 has neither and gives the id.
        QTest::newRow("others, own user skipped")
            << QList{member("me", "Me"), member("u1", "Anna", "anna_w"), member("u2", "", "Boris"),
                     member("u9")}
            << "Anna、Boris、u9";
        // The fourth name is dropped, with no mark that there are more members.
        QTest::newRow("three names at most")
            << QList{member("u1", "A"), member("u2", "B"), member("u3", "C"), member("u4", "D")}
            << "A、B、C";
        // Names of spaces only count as missing. The remark is then used before the id, and it is
        // trimmed.
        QTest::newRow("remark as last resort")
            << QList{member("u1", " ", " ", " Teacher ")} << "Teacher";
        // The own user is named only when there is nobody else; otherwise the title would be
        // empty.
        QTest::newRow("only the own user") << QList{member("me", "", "Wang")} << "Wang";
        QTest::newRow("nobody") << QList<im::GroupMember>{} << "";
    }

    void groupTitleFromMembers()
    {
        QFETCH(QList<im::GroupMember>, members);
        QFETCH(QString, title);
        QCOMPARE(Resolver::buildGroupTitleFromMembers(members, QStringLiteral("me")), title);
    }

    // Covers one key through its whole life: unknown, failed, failed again, at the limit, and
    // cleared by a success.
    void backoffDoublesUpToItsLimit()
    {
        LookupBackoff backoff;
        const QString key = QStringLiteral("g1");
        QVERIFY(!backoff.isWaiting(key, 0));
        backoff.failed(key, 0);
        // The wait ends at exactly the first delay: one millisecond earlier still waits.
        QVERIFY(backoff.isWaiting(key, LookupBackoff::kFirstDelayMs - 1));
        QVERIFY(!backoff.isWaiting(key, LookupBackoff::kFirstDelayMs));
        backoff.failed(key, 100'000);
        // The second failure doubles the wait and counts it from its own time, so it lasts until
        // 100'000 plus twice the first delay.
        QVERIFY(backoff.isWaiting(key, 100'000 + 2 * LookupBackoff::kFirstDelayMs - 1));
        // With 22 failures in all, plain doubling would reach 2^21 times the first delay. The
        // check below shows that the wait stops at the limit.
        for (int i = 0; i < 20; ++i) {
            backoff.failed(key, 0);
        }
        QVERIFY(!backoff.isWaiting(key, LookupBackoff::kLongestDelayMs));
        backoff.succeeded(key);
        // The last failure was at time 0, so without the success the key would still be waiting
        // here.
        QVERIFY(!backoff.isWaiting(key, 0));
    }

    // Follows the cache through a session: save and read, keep users apart, clear one user, and
    // refuse late saves until that user's entries are read again.
    void cacheRoundTripsPerUser()
    {
        TempPreferenceStore preferences;
        ConversationDisplayCache cache(preferences.store());
        // The fields in order are name, face URL and friend remark. A missing remark must come
        // back as nullopt, not as an empty string.
        ConversationPeerProfile anna{QStringLiteral("Anna"), QStringLiteral("https://a/1.png"),
                                     std::nullopt};
        GroupMemberInfo owner{QStringLiteral("u1"), QStringLiteral("Wang"), std::nullopt, 400};
        waitForTask(cache.saveDisplayNames(QStringLiteral("u1"), {{"group_g1", "Team"}}));
        waitForTask(cache.savePeerProfiles(QStringLiteral("u1"), {{"c2c_u2", anna}}));
        waitForTask(cache.saveGroupAvatars(QStringLiteral("u1"), {{"group_g1", {owner}}}));

        QCOMPARE(waitForTask(cache.readDisplayNames(QStringLiteral("u1"))).value("group_g1"),
                 QStringLiteral("Team"));
        QCOMPARE(waitForTask(cache.readPeerProfiles(QStringLiteral("u1"))).value("c2c_u2"), anna);
        QCOMPARE(waitForTask(cache.readGroupAvatars(QStringLiteral("u1"))).value("group_g1"),
                 QList{owner});
        // Another user, one whose id extends this one and the empty id see none of it.
        for (const QString& other : {QStringLiteral("u2"), QStringLiteral("u1_"), QString()}) {
            // "u1_" guards against matching keys by their beginning: its key starts with the whole
            // key of "u1".
            QVERIFY(waitForTask(cache.readDisplayNames(other)).isEmpty());
            QVERIFY(waitForTask(cache.readPeerProfiles(other)).isEmpty());
            QVERIFY(waitForTask(cache.readGroupAvatars(other)).isEmpty());
        }
        // Without a user id nothing may be stored, or the entry would land under the bare prefix
        // and belong to nobody.
        waitForTask(cache.saveDisplayNames(QString(), {{"group_g2", "Other"}}));
        QVERIFY(!preferences->contains(QStringLiteral("conversation_display_names_cache_")));

        // The second user's entry must survive clearAll() for the first.
        waitForTask(cache.saveDisplayNames(QStringLiteral("u2"), {{"group_g1", "Theirs"}}));
        waitForTask(cache.clearAll(QStringLiteral("u1")));
        for (const QString& prefix : {ConversationDisplayCache::kDisplayNamesKey,
                                      ConversationDisplayCache::kPeerProfilesKey,
                                      ConversationDisplayCache::kGroupAvatarsKey}) {
            // The key is written out instead of taken from keyFor(), so a change to the stored
            // format, prefix_userId, fails here.
            QVERIFY(!preferences->contains(prefix + QStringLiteral("_u1")));
        }
        QVERIFY(preferences->contains(QStringLiteral("conversation_display_names_cache_u2")));

        // A look-up ending after the sign-out cleared the entries stores nothing until the user's
        // entries are read again at the next sign-in.
        waitForTask(cache.savePeerProfiles(QStringLiteral("u1"), {{"c2c_u2", anna}}));
        QVERIFY(!preferences->contains(QStringLiteral("conversation_peer_profiles_cache_u1")));
        // This read lets saves through again. It also shows that the refused save left nothing, so
        // the entry found at the end comes from the second save.
        QVERIFY(waitForTask(cache.readPeerProfiles(QStringLiteral("u1"))).isEmpty());
        waitForTask(cache.savePeerProfiles(QStringLiteral("u1"), {{"c2c_u2", anna}}));
        QVERIFY(preferences->contains(QStringLiteral("conversation_peer_profiles_cache_u1")));
    }

    // Rows hold either broken JSON or valid JSON of the wrong shape, each with the message its
    // reader must log.
    void damagedEntriesReadEmptyAndAreRemoved_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("log");
        const QString names = ConversationDisplayCache::kDisplayNamesKey;
        const QString profiles = ConversationDisplayCache::kPeerProfilesKey;
        const QString avatars = ConversationDisplayCache::kGroupAvatarsKey;
        const QString namesLog = QStringLiteral("Failed to read display names cache");
        const QString profilesLog = QStringLiteral("Failed to read peer profiles cache");
        const QString avatarsLog = QStringLiteral("Failed to read group avatars cache");
        QTest::newRow("titles: array") << names << "[\"x\"]" << namesLog;
        QTest::newRow("titles: bad JSON") << names << "{\"group_g1\":" << namesLog;
        QTest::newRow("titles: number") << names << "{\"group_g1\":5}" << namesLog;
        QTest::newRow("profiles: text") << profiles << "{\"c2c_u1\":\"Anna\"}" << profilesLog;
        QTest::newRow("profiles: name a number")
            << profiles << "{\"c2c_u1\":{\"display_name\":1}}" << profilesLog;
        QTest::newRow("avatars: object") << avatars << "{\"group_g1\":{}}" << avatarsLog;
        QTest::newRow("avatars: member a text")
            << avatars << "{\"group_g1\":[\"u1\"]}" << avatarsLog;
        // The user id is fine and only the role is wrong, yet the whole entry is refused, not just
        // the field or the member.
        QTest::newRow("avatars: role a text")
            << avatars << "{\"group_g1\":[{\"user_id\":\"u1\",\"role\":\"x\"}]}" << avatarsLog;
    }

    void damagedEntriesReadEmptyAndAreRemoved()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, text);
        QFETCH(QString, log);
        TempPreferenceStore preferences;
        ConversationDisplayCache cache(preferences.store());
        const QString key = ConversationDisplayCache::keyFor(prefix, QStringLiteral("u1"));
        preferences->setString(key, text);
        // Emptied just before the read, so the message found below comes from this row.
        CapturedLog::install().clear();

        bool empty = false;
        // The three readers return different types, so the row's prefix chooses the call and only
        // emptiness is compared.
        if (prefix == ConversationDisplayCache::kDisplayNamesKey) {
            empty = waitForTask(cache.readDisplayNames(QStringLiteral("u1"))).isEmpty();
        } else if (prefix == ConversationDisplayCache::kPeerProfilesKey) {
            empty = waitForTask(cache.readPeerProfiles(QStringLiteral("u1"))).isEmpty();
        } else {
            empty = waitForTask(cache.readGroupAvatars(QStringLiteral("u1"))).isEmpty();
        }
        QVERIFY(empty);
        // Removing the entry keeps later reads from failing on the same text again.
        QVERIFY(!preferences->contains(key));
        QVERIFY(CapturedLog::install().contains(log));
    }

    void entryOfAnotherKindIsRemoved()
    {
        TempPreferenceStore preferences;
        ConversationDisplayCache cache(preferences.store());
        const QString key = ConversationDisplayCache::keyFor(
            ConversationDisplayCache::kGroupAvatarsKey, QStringLiteral("u1"));
        // An integer under a key that should hold text: the value is of the wrong kind before any
        // JSON is parsed, and it must be removed all the same.
        preferences->setInt(key, 7);
        QVERIFY(waitForTask(cache.readGroupAvatars(QStringLiteral("u1"))).isEmpty());
        QVERIFY(!preferences->contains(key));
    }

    void memberJsonKeepsOnlyWhatIsSet()
    {
        GroupMemberInfo owner{QStringLiteral("u1"), QStringLiteral("Wang"), std::nullopt, 400};
        // The unset face URL gives no key at all, not a null one.
        QCOMPARE(owner.toJson(),
                 QJsonObject({{"user_id", "u1"}, {"display_name", "Wang"}, {"role", 400}}));
        QCOMPARE(GroupMemberInfo::fromJson({}), GroupMemberInfo());
        // A number beyond the range of int is held at its largest value, since converting 1e30
        // directly would be undefined.
        QCOMPARE(GroupMemberInfo::fromJson({{"role", 1e30}}).role, std::numeric_limits<int>::max());
        // A JSON null reads like a missing key, unlike a number in the same place, which makes the
        // cache refuse the entry.
        QCOMPARE(ConversationPeerProfile::fromJson({{"display_name", QJsonValue::Null}}),
                 ConversationPeerProfile());
        const ConversationPeerProfile profile{QStringLiteral("A"), std::nullopt,
                                              QStringLiteral("T")};
        QCOMPARE(profile.toJson(), QJsonObject({{"display_name", "A"}, {"friend_remark", "T"}}));

        im::GroupMember tim = member("u2", "", "Boris");
        tim.role = 1;
        // The empty name card gives way to the nickname, the role is carried over, and the face
        // URL that was not set becomes nullopt.
        QCOMPARE(GroupMemberInfo::fromTimMember(tim),
                 (GroupMemberInfo{QStringLiteral("u2"), QStringLiteral("Boris"), std::nullopt, 1}));
    }
};

// Runs on QCoreApplication: no window system is needed, but there is still an event loop for
// waitForTask().
QTEST_GUILESS_MAIN(ConversationDisplayRulesTest)
#include "tst_conversation_display_rules.moc"
