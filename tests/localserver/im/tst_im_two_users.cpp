/*
 * Drives several signed-in SDK clients against one local service and checks what each of them sees
 * when another acts: messages, conversation rows, receipts, recalls, groups, paging, search,
 * policies and sessions. A test acts through one user, waits until the effect shows in another
 * user's log, received, receipts or rows, and then compares it with what the SDK returns on
 * request. The order of log entries matters in several tests, because rows must be up to date
 * before the message is announced. The service runs in the same process, so tests can move its
 * clock, change its policy or reach into its sessions directly.
 */
#include "im/im_codes.h"
#include "im/message_factory.h"
#include "im/message_search.h"
#include "im_test_bench.h"
#include "localserver/im/im_area.h"
#include "localserver/im/im_service.h"
#include "localserver/im/im_session.h"
#include "localserver/testing/test_client.h"
#include "sdk/im/future_wait.h"
#include "support/mixed_script_texts.h"

#include <QTest>

using namespace im;
using im::testing::await;

namespace {

SendOptions toUser(const QString& userId)
{
    SendOptions options;
    options.receiverUserId = userId;
    return options;
}

SendOptions toGroup(const QString& groupId)
{
    SendOptions options;
    options.groupId = groupId;
    return options;
}

// The tips type of a group tips record; 0 for any other record.
int tipsType(const MessageRecord& message)
{
    // A record of another kind yields null here, which is turned into 0 so that a comparison fails
    // plainly instead of crashing.
    const auto* tips = message.elem<GroupTipsElem>();
    return tips != nullptr ? static_cast<int>(tips->type) : 0;
}

// Collects server ids, not client ids, so a failed send contributes an empty string.
QStringList idsOf(const QList<MessageRecord>& messages)
{
    QStringList ids;
    for (const auto& message : messages) {
        ids.append(message.msgID);
    }
    return ids;
}

} // namespace

class TestImTwoUsers : public QObject {
    Q_OBJECT

private:
    // Replaced before each test function and data row, which gives every one of them a service
    // with its own users, clock and policy.
    std::unique_ptr<ImTestBench> bench;

    // Reaches past the SDK to the service's end of a user's connection. Returns null when the user
    // has none and the first one when there are several. The service owns the session, so the
    // pointer must not be kept or deleted.
    localserver::im::ImSession* serverSessionOf(const QString& userId)
    {
        auto* area = bench->server().server().findArea<localserver::im::ImArea>();
        const auto sessions = area->service().core().hub().sessionsOf(userId);
        return sessions.isEmpty() ? nullptr : sessions.first();
    }

private Q_SLOTS:
    void init()
    {
        bench = std::make_unique<ImTestBench>();
        // When this fails in init, Qt Test skips the test function, so the tests need not check
        // the bench themselves.
        QVERIFY2(bench->isRunning(), qPrintable(bench->errorString()));
    }

    void cleanup() { bench.reset(); }

    // Follows one text through three clients: the sender, the recipient and the sender's second
    // device. Then the recipient reads it, and the sender must not notice.
    void aTextArrivesAfterItsConversationAndIsReadOnOneSideOnly()
    {
        auto a = bench->user(QStringLiteral("alice"), QStringLiteral("Alice"));
        auto b = bench->user(QStringLiteral("bob"));
        // A device name of its own lets this session live beside the first one; two sessions of
        // Alice without it would push each other out.
        auto aPhone =
            bench->user(QStringLiteral("alice"), QStringLiteral("Alice"), QStringLiteral("phone"));
        QVERIFY(a && b && aPhone);

        const MessageRecord sent = a->sendText(toUser(QStringLiteral("bob")), QStringLiteral("hi"));
        QCOMPARE(sent.status, MessageStatus::Sent);
        // The sequence number is a string in the record and starts at 1 in a new conversation.
        // Code that compares or sorts goes through seqNumber(), since as strings "10" would come
        // before "9".
        QCOMPARE(sent.seq, QStringLiteral("1"));
        QVERIFY(sent.isSelf);
        QCOMPARE(sent.userID, QStringLiteral("bob"));
        QCOMPARE(sent.nickName, QStringLiteral("Alice"));

        const QString arrived = QStringLiteral("msg:") + sent.msgID;
        QTRY_VERIFY(b->log.contains(arrived));
        QCOMPARE(b->countInLog(arrived), 1);
        // The client must know the conversation before it hears of a message in it, so the row's
        // event has to stand earlier in the log.
        QVERIFY(b->log.indexOf(QStringLiteral("conv+:c2c_alice")) < b->log.indexOf(arrived));
        const MessageRecord& incoming = b->received.first();
        QVERIFY(!incoming.isSelf);
        QCOMPARE(incoming.userID, QStringLiteral("alice"));
        QCOMPARE(incoming.sender, QStringLiteral("alice"));
        // The client id travels with the message, so both sides hold the same one.
        QCOMPARE(incoming.id, sent.id);
        QCOMPARE(std::get<TextElem>(incoming.element).text, QStringLiteral("hi"));
        const auto row = b->lastRow(QStringLiteral("c2c_alice"));
        QCOMPARE(row->unreadCount, 1);
        QCOMPARE(row->lastMessage->msgID, sent.msgID);
        QCOMPARE(row->showName, QStringLiteral("Alice"));

        // The sending session gets no echo; the sender's other device does, as its own message.
        QTRY_VERIFY(aPhone->log.contains(arrived));
        QVERIFY(aPhone->received.first().isSelf);
        // Checked only after the phone has its copy, so the service has already handed the message
        // out and an echo would have had its chance.
        QVERIFY(!a->log.contains(arrived));

        // Alice's log length is remembered here and compared at the end: plain reading by Bob,
        // without a requested receipt, must not cause any event on her side.
        const int aEventsBefore = static_cast<int>(a->log.size());
        QVERIFY(await(b->conversations().clearUnreadCount(QStringLiteral("c2c_alice"), 0, 0)).ok());
        QTRY_COMPARE(b->lastRow(QStringLiteral("c2c_alice"))->unreadCount, 0);
        // The row event and the page fetched from the service have to agree, so a client that
        // starts afresh sees the conversation as read too.
        const auto page = await(b->conversations().fetchConversationPage(QStringLiteral("0"), 100));
        QCOMPARE(page.data->conversations.size(), 1);
        QCOMPARE(page.data->conversations.first().unreadCount, 0);
        QVERIFY(page.data->conversations.first().c2cReadTimestamp > 0);
        const auto aRow = await(a->conversations().fetchConversation(QStringLiteral("c2c_bob")));
        QCOMPARE(aRow.data->unreadCount, 0);
        // An event that must not come cannot be waited for, so the test gives a stray one 50 ms to
        // show up before it compares the length.
        QTest::qWait(50);
        QCOMPARE(a->log.size(), aEventsBefore);
    }

    // Covers receipts for a direct message, which name the reader, and for a group message, which
    // carry counts of readers and of those still missing.
    void readReceiptsReachTheSender()
    {
        auto a = bench->user(QStringLiteral("alice"));
        auto b = bench->user(QStringLiteral("bob"));
        auto c = bench->user(QStringLiteral("carol"));
        SendOptions options = toUser(QStringLiteral("bob"));
        options.needReadReceipt = true;
        const MessageRecord sent = a->sendText(options, QStringLiteral("read me"));
        // Bob's list of received messages is what he sends receipts for, so it must be filled
        // first.
        QTRY_COMPARE(b->received.size(), 1);
        QVERIFY(b->received.first().needReadReceipt);
        QVERIFY(await(b->messages().sendReadReceipts(b->received)).ok());
        QTRY_COMPARE(a->receipts.size(), 1);
        QCOMPARE(a->receipts.first().msgID, sent.msgID);
        QCOMPARE(a->receipts.first().userID, QStringLiteral("bob"));
        QVERIFY(a->receipts.first().isPeerRead);
        const auto history = await(a->messages().loadHistory(
            {ConversationType::C2c, QStringLiteral("bob"), 20, std::nullopt}));
        // The receipt also has to change the stored message, not just raise an event, so the
        // sender's history shows it as read.
        QVERIFY(history.data->first().isPeerRead);

        const QString group = a->createGroup({QStringLiteral("bob"), QStringLiteral("carol")});
        SendOptions groupOptions = toGroup(group);
        groupOptions.needReadReceipt = true;
        const MessageRecord groupMessage = a->sendText(groupOptions, QStringLiteral("all read?"));
        QTRY_COMPARE(c->received.size(), 1);
        // Bob's list now holds the direct message and the group message, while Carol's holds the
        // group message alone.
        QTRY_COMPARE(b->received.size(), 2);
        // Only the last entry is passed, as the first one was already answered above.
        QVERIFY(await(b->messages().sendReadReceipts({b->received.last()})).ok());
        QTRY_COMPARE(a->receipts.size(), 2);
        // The sender is not counted: of the two other members Bob has read and Carol has not, so
        // the counts are 1 and 1. Carol's receipt then brings the unread count to 0.
        QCOMPARE(a->receipts.last().readCount, 1);
        QCOMPARE(a->receipts.last().unreadCount, 1);
        QVERIFY(await(c->messages().sendReadReceipts(c->received)).ok());
        QTRY_COMPARE(a->receipts.size(), 3);
        QCOMPARE(a->receipts.last().unreadCount, 0);
        QCOMPARE(a->receipts.last().groupID, group);
        // Own messages and messages without a request are skipped without a word.
        QVERIFY(await(a->messages().sendReadReceipts({groupMessage})).ok());
        // The pause lets a wrong fourth receipt arrive before the count is compared again.
        QTest::qWait(50);
        QCOMPARE(a->receipts.size(), 3);
    }

    // Checks who may recall, what a recall changes on the other side, and the exact second at
    // which it stops being allowed.
    void recallWorksUpToTheLimit()
    {
        // With the clock frozen, a message ages only through advanceMs, so the test can stand
        // exactly on the limit however slow the run is.
        bench->server().clock().freeze();
        auto a = bench->user(QStringLiteral("alice"), QStringLiteral("Alice"));
        auto b = bench->user(QStringLiteral("bob"));
        const MessageRecord first =
            a->sendText(toUser(QStringLiteral("bob")), QStringLiteral("oops"));
        QTRY_COMPARE(b->received.size(), 1);
        QTRY_COMPARE(b->lastRow(QStringLiteral("c2c_alice"))->unreadCount, 1);
        // Bob only received this message, and a recall is reserved for the one who sent it.
        QCOMPARE(await(b->messages().recallMessage(b->received.first())).code,
                 code::kRecallNotAllowed);

        QVERIFY(await(a->messages().recallMessage(first)).ok());
        QTRY_VERIFY(b->log.contains(QStringLiteral("recall:") + first.msgID));
        // The unread message no longer counts once it is recalled: the row goes from 1 back to 0
        // while the message remains its last one, marked as recalled.
        QTRY_COMPARE(b->lastRow(QStringLiteral("c2c_alice"))->unreadCount, 0);
        QCOMPARE(b->lastRow(QStringLiteral("c2c_alice"))->lastMessage->status,
                 MessageStatus::Recalled);
        // The message stays in the history as a record with the recalled status and the person who
        // recalled it, so that the place where it stood is not simply empty.
        const auto history = await(b->messages().loadHistory(
            {ConversationType::C2c, QStringLiteral("alice"), 20, std::nullopt}));
        QCOMPARE(history.data->size(), 1);
        QCOMPARE(history.data->first().status, MessageStatus::Recalled);
        QCOMPARE(history.data->first().revoker->userID, QStringLiteral("alice"));
        QCOMPARE(history.data->first().revoker->nickName, QStringLiteral("Alice"));
        // A second recall is no error.
        QVERIFY(await(a->messages().recallMessage(first)).ok());

        // Both messages are sent at the same frozen instant, since one alone could not be used to
        // test both sides of the limit.
        const MessageRecord atLimit =
            a->sendText(toUser(QStringLiteral("bob")), QStringLiteral("x"));
        const MessageRecord pastLimit =
            a->sendText(toUser(QStringLiteral("bob")), QStringLiteral("y"));
        // At an age of exactly 120 s the recall still succeeds; one second later, at 121 s, the
        // second message is refused.
        bench->server().clock().advanceMs(120 * 1000);
        QCOMPARE(await(a->messages().recallMessage(atLimit)).code, 0);
        bench->server().clock().advanceMs(1000);
        QCOMPARE(await(a->messages().recallMessage(pastLimit)).code, code::kRecallTimeLimit);
    }

    // Follows one group from its creation through a muted notification setting, a mention and the
    // clearing of it, with the conversation row as the thing being watched.
    void groupCreationMentionsAndMute()
    {
        auto a = bench->user(QStringLiteral("alice"));
        auto b = bench->user(QStringLiteral("bob"));
        const QString group = a->createGroup({QStringLiteral("bob")});
        QVERIFY(group.startsWith(QStringLiteral("grp")));
        // Group ids are the prefix grp and twelve more characters, 3 + 12 = 15.
        QCOMPARE(group.size(), 15);
        const QString conversation = QStringLiteral("group_") + group;
        QTRY_VERIFY(b->log.contains(QStringLiteral("conv+:") + conversation));
        QVERIFY(a->log.contains(QStringLiteral("conv+:") + conversation));
        QCOMPARE(b->lastRow(conversation)->showName, QStringLiteral("Team"));
        QCOMPARE(b->lastRow(conversation)->groupType, QStringLiteral("Work"));

        QVERIFY(await(b->conversations().setGroupReceiveOption(group,
                                                               ReceiveOption::ReceiveWithoutNotify))
                    .ok());
        QTRY_COMPARE(b->lastRow(conversation)->recvOpt, 2);

        // The message is made by a factory method that takes the mentioned users, because the text
        // "@bob" by itself does not say who is meant.
        auto mention =
            *a->messages()
                 .makeMentionTextMessage(QStringLiteral("@bob look"), {QStringLiteral("bob")})
                 .data;
        const auto sent = await(a->messages().postMessage(mention, toGroup(group)));
        QVERIFY(sent.ok());
        const QString arrived = QStringLiteral("msg:") + sent.data->msgID;
        QTRY_VERIFY(b->log.contains(arrived));
        // The mention is on the row before the message is announced.
        const auto rowAtArrival = [&] {
            // Rebuilds the row as Bob's client knew it at the moment the message was announced.
            // Each log entry that begins with conv has one snapshot in rows, in the same order, so
            // counting those entries gives the index. For conv+:G, conv~:G, msg:M the loop takes
            // rows.at(1) and stops at the message. The result stays empty when no change of this
            // row came before it.
            std::optional<ConversationRecord> row;
            int rowIndex = 0;
            for (const auto& entry : std::as_const(b->log)) {
                if (entry == arrived) {
                    break;
                }
                if (entry == QStringLiteral("conv~:") + conversation) {
                    // This has to read the index before it is raised below, as the entry at hand
                    // belongs to the snapshot with the current number.
                    row = b->rows.at(rowIndex);
                }
                if (entry.startsWith(QStringLiteral("conv"))) {
                    ++rowIndex;
                }
            }
            return row;
        }();
        QVERIFY(rowAtArrival);
        QCOMPARE(rowAtArrival->groupAtInfoList.size(), 1);
        QCOMPARE(rowAtArrival->groupAtInfoList.first().atType, GroupAtType::AtMe);
        QCOMPARE(rowAtArrival->groupAtInfoList.first().seq, sent.data->seqNumber());
        // Muting stops notifications only: the mention still reached the row, and the update that
        // brought it kept the receive option.
        QCOMPARE(rowAtArrival->recvOpt, 2);
        // The sender mentioned somebody else, so nothing is recorded on her own row.
        QVERIFY(a->lastRow(conversation)->groupAtInfoList.isEmpty());

        QVERIFY(await(b->conversations().clearUnreadCount(conversation, 0, 0)).ok());
        const auto cleared = await(b->conversations().fetchConversation(conversation));
        QVERIFY(cleared.data->groupAtInfoList.isEmpty());
        QCOMPARE(cleared.data->unreadCount, 0);
        // Clearing moves the read position to the newest message, which is why the mention, having
        // the same sequence number, goes away with the unread count.
        QCOMPARE(cleared.data->groupReadSequence, sent.data->seqNumber());
    }

    // Group changes leave tips records in the conversation. The test walks through a rename, an
    // invitation and a removal, then checks what a removed member can still do and see.
    void renameInviteAndRemoveLeaveTips()
    {
        auto a = bench->user(QStringLiteral("alice"));
        auto b = bench->user(QStringLiteral("bob"));
        auto c = bench->user(QStringLiteral("carol"));
        const QString group = a->createGroup({QStringLiteral("bob")});
        const QString conversation = QStringLiteral("group_") + group;

        GroupInfoUpdate rename;
        rename.groupID = group;
        rename.groupName = QStringLiteral("Renamed");
        // Bob did not create the group, yet his rename is accepted; removing members further down
        // is left to the owner.
        QVERIFY(await(b->groups().updateGroupInfo(rename)).ok());
        QTRY_VERIFY(a->log.contains(QStringLiteral("group:") + group));
        QCOMPARE(a->groupChanges.first().type, 1);
        QCOMPARE(a->groupChanges.first().value, QStringLiteral("Renamed"));
        // The same change arrives in two forms: as a group event for clients that keep group data,
        // and as a tips record that belongs to the message list.
        QTRY_COMPARE(a->received.size(), 1);
        const auto* renameTips = a->received.first().elem<GroupTipsElem>();
        QVERIFY(renameTips);
        QCOMPARE(renameTips->type, GroupTipsType::InfoChanged);
        QCOMPARE(renameTips->groupChangeInfoList.first().value, QStringLiteral("Renamed"));
        QCOMPARE(a->lastRow(conversation)->showName, QStringLiteral("Renamed"));
        // A tips record takes its place in the conversation without counting as unread.
        QCOMPARE(a->lastRow(conversation)->unreadCount, 0);

        // One call reports on each user separately, in the order asked for: Carol is added, Bob
        // was a member already, and the third id belongs to no user. The call as a whole still
        // succeeds.
        const auto invited = await(b->groups().inviteToGroup(
            group, {QStringLiteral("carol"), QStringLiteral("bob"), QStringLiteral("nobody")}));
        QVERIFY(invited.ok());
        QCOMPARE(invited.data->at(0).result, MemberOperationResult::Done);
        QCOMPARE(invited.data->at(1).result, MemberOperationResult::Unchanged);
        QCOMPARE(invited.data->at(2).result, MemberOperationResult::UserNotFound);
        QTRY_VERIFY(c->log.contains(QStringLiteral("conv+:") + conversation));
        QTRY_COMPARE(c->received.size(), 1);
        QCOMPARE(tipsType(c->received.first()), int(GroupTipsType::Invited));
        QCOMPARE(c->received.first().elem<GroupTipsElem>()->memberList.first().userID,
                 QStringLiteral("carol"));

        QCOMPARE(await(b->groups().removeFromGroup(group, {QStringLiteral("carol")})).code,
                 code::kNotGroupOwner);
        // Alice, the owner, cannot be taken out this way; her own entry comes back unchanged while
        // Bob is removed by the same call.
        const auto removed = await(
            a->groups().removeFromGroup(group, {QStringLiteral("bob"), QStringLiteral("alice")}));
        QVERIFY(removed.ok());
        QCOMPARE(removed.data->at(0).result, MemberOperationResult::Done);
        QCOMPARE(removed.data->at(1).result, MemberOperationResult::Unchanged);
        // Removal tips reach the removed member too, as the last thing he gets from the group.
        QTRY_VERIFY(b->received.size() >= 3);
        QCOMPARE(tipsType(b->received.last()), int(GroupTipsType::Removed));

        // The refusal still leaves a failed record in Bob's local history, and the check of the
        // last history entry below relies on it.
        QCOMPARE(await(b->messages().postMessage(*b->messages().makeTextMessage("x").data,
                                                 toGroup(group)))
                     .code,
                 code::kNotGroupMember);
        const MessageRecord after = a->sendText(toGroup(group), QStringLiteral("after"));
        // Carol having the message shows that it was handed out, which gives the following check
        // on Bob's log its meaning.
        QTRY_VERIFY(c->log.contains(QStringLiteral("msg:") + after.msgID));
        QVERIFY(!b->log.contains(QStringLiteral("msg:") + after.msgID));
        // A former member can still load the history, but only up to his removal.
        const auto history =
            await(b->messages().loadHistory({ConversationType::Group, group, 50, std::nullopt}));
        QVERIFY(history.ok());
        // The refused send shows last, as failed; before it, the tips of the removal.
        QCOMPARE(history.data->last().status, MessageStatus::SendFailed);
        QCOMPARE(tipsType(history.data->at(history.data->size() - 2)), int(GroupTipsType::Removed));
        QVERIFY(!idsOf(*history.data).contains(after.msgID));
        // The request succeeds as a whole, and the refusal stands in the result code of the single
        // group.
        const auto info = await(b->groups().fetchGroupsInfo({group}));
        QCOMPARE(info.data->first().resultCode, code::kNotGroupMember);
    }

    // Reads long lists in pages and checks that the joined pages give the full list once, also
    // when a member leaves between two pages.
    void historyAndMembersPageWithoutGapsOrRepeats()
    {
        auto a = bench->user(QStringLiteral("alice"));
        auto b = bench->user(QStringLiteral("bob"));
        QStringList sentIds;
        for (int i = 0; i < 45; ++i) {
            sentIds.append(a->sendText(toUser(QStringLiteral("bob")), QString::number(i)).msgID);
        }
        // Without an anchor the query starts at the newest message; afterwards the anchor is the
        // oldest message already read.
        HistoryQuery query{ConversationType::C2c, QStringLiteral("alice"), 20, std::nullopt};
        QStringList seen;
        int pages = 0;
        // With 45 messages and 20 to a page the loop reads 20, 20 and 5 and stops at the empty
        // fourth page. The break skips the increment, so pages ends at 3.
        for (;; ++pages) {
            const auto page = await(b->messages().loadHistory(query));
            QVERIFY(page.ok());
            if (page.data->isEmpty()) {
                break;
            }
            // Within a page the messages run from old to new, although the pages themselves go
            // back in time.
            for (int i = 1; i < page.data->size(); ++i) {
                QVERIFY(page.data->at(i - 1).seqNumber() < page.data->at(i).seqNumber());
            }
            if (query.anchor) {
                // The anchor itself must not come again, hence strictly smaller.
                QVERIFY(page.data->last().seqNumber() < query.anchor->seqNumber());
            }
            // Each page is older than those before it, so it goes in front. The list then ends up
            // in sending order and can be compared with sentIds as it is.
            seen = idsOf(*page.data) + seen;
            query.anchor = page.data->first();
        }
        QCOMPARE(pages, 3);
        QCOMPARE(seen, sentIds);

        QStringList others;
        for (const auto* id : {"m1", "m2", "m3", "m4"}) {
            bench->admin().setProfile(QString::fromLatin1(id), QString::fromLatin1(id), {});
            others.append(QString::fromLatin1(id));
        }
        // Two members to a page make the five members of this group, Alice included, fill three
        // pages: 2, 2 and 1.
        bench->admin().setPolicy({std::nullopt, std::nullopt, 2});
        const QString group = a->createGroup(others);
        QStringList members;
        // Reads the pages from `next` on, as the client does, adding their members; the count of
        // pages read, or -1 when one failed.
        const auto readFrom = [&](QString next) {
            int pages = 0;
            // The value "0" both asks for the first page and marks the end, so the test for it has
            // to come after a page was read. The bound of ten keeps a token that never ends from
            // hanging the test.
            do {
                const auto page =
                    await(a->groups().fetchGroupMembers(group, MemberFilter::All, next));
                if (!page.ok()) {
                    // QVERIFY returns without a value and cannot be used in a lambda that returns
                    // a number, so a failure is passed on as -1, which no expected count equals.
                    return -1;
                }
                for (const auto& member : page.data->members) {
                    members.append(member.userID);
                }
                next = page.data->nextSeq;
                ++pages;
            } while (next != QStringLiteral("0") && pages < 10);
            return pages;
        };
        QCOMPARE(readFrom(QStringLiteral("0")), 3);
        QCOMPARE(members, (QStringList{"alice", "m1", "m2", "m3", "m4"}));

        // A member of a page already read leaves before the next page is asked for: the pages
        // go on after the last member seen, so nobody else drops out of them.
        const auto first = await(a->groups().fetchGroupMembers(group, MemberFilter::All, "0"));
        QVERIFY(first.ok());
        members.clear();
        for (const auto& member : first.data->members) {
            members.append(member.userID);
        }
        QCOMPARE(members, (QStringList{"alice", "m1"}));
        QVERIFY(await(a->groups().removeFromGroup(group, {QStringLiteral("m1")})).ok());
        // Two pages are left, m2 with m3 and then m4. Continuing by position would fail here:
        // after m1 has gone, skipping two entries of alice, m2, m3, m4 would start at m3 and lose
        // m2.
        QCOMPARE(readFrom(first.data->nextSeq), 2);
        // m1 is in the list because it was read before the removal; the later pages add only the
        // other three.
        QCOMPARE(members, (QStringList{"alice", "m1", "m2", "m3", "m4"}));
    }

    // Each row names a change made between the first page and the rest that reorders the list or
    // adds to it.
    void conversationPagesContinueAfterTheirLastRow_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a row of a later page gets a message") << "later";
        QTest::newRow("a row of the first page gets a message") << "first";
        QTest::newRow("a new conversation starts") << "new";
        QTest::newRow("a row of a later page is pinned") << "pin";
    }

    // Reads the first page, lets one conversation jump ahead, then reads on with the old token. No
    // row may come twice, and only the one that moved may be absent.
    void conversationPagesContinueAfterTheirLastRow()
    {
        QFETCH(QString, change);
        auto viewer = bench->user(QStringLiteral("viewer"));
        QVERIFY(viewer);
        // Ten rows, each a second newer than the one before: p0 oldest, p9 newest.
        QStringList peers;
        for (int i = 0; i < 10; ++i) {
            peers.append(QStringLiteral("p%1").arg(i));
            bench->admin().setProfile(peers.last(), peers.last(), {});
            // The message is put in by the service's admin side, which saves signing in a client
            // for each of the ten peers.
            localserver::im::ImAdmin::Injection injection;
            injection.from = peers.last();
            injection.toUser = QStringLiteral("viewer");
            injection.message = *MessageFactory::text(QStringLiteral("hello")).data;
            QVERIFY(bench->admin().injectMessage(injection).ok());
            // Without distinct seconds the order of the rows would not be certain, and the
            // expected first page could not be written down.
            bench->server().clock().advanceMs(1000);
        }
        // All ten rows must have been announced before the log is cleared, or a late event of the
        // setup could pass for the change under test.
        QTRY_COMPARE(viewer->rows.size(), 10);
        const auto first =
            await(viewer->conversations().fetchConversationPage(QStringLiteral("0"), 4));
        QVERIFY(first.ok());
        QStringList seen;
        for (const auto& row : first.data->conversations) {
            seen.append(row.userID);
        }
        QCOMPARE(seen, (QStringList{"p9", "p8", "p7", "p6"}));

        // From here on the log holds only what the change causes.
        viewer->log.clear();
        // p7 is on the first page already, p10 does not exist yet, and p2 lies on a later page; p2
        // serves both the new message and the pinning.
        QString moved = change == QLatin1String("first") ? QStringLiteral("p7")
                        : change == QLatin1String("new") ? QStringLiteral("p10")
                                                         : QStringLiteral("p2");
        if (change == QLatin1String("pin")) {
            QVERIFY(
                await(viewer->conversations().setConversationPinned(QStringLiteral("c2c_p2"), true))
                    .ok());
        } else {
            bench->admin().setProfile(moved, moved, {});
            localserver::im::ImAdmin::Injection injection;
            injection.from = moved;
            injection.toUser = QStringLiteral("viewer");
            injection.message = *MessageFactory::text(QStringLiteral("again")).data;
            QVERIFY(bench->admin().injectMessage(injection).ok());
        }
        // A new conversation is announced with conv+ and a known one with conv~, so the sum covers
        // all rows of the data. Waiting here ensures that the change is complete before paging
        // goes on.
        QTRY_VERIFY(viewer->countInLog(QStringLiteral("conv~:c2c_") + moved) +
                        viewer->countInLog(QStringLiteral("conv+:c2c_") + moved) >
                    0);

        // After p2 has moved, the old token must lead to p5, p4, p3, p1 and then p0. After p7 has
        // moved it leads to p5, p4, p3, p2 and then p1, p0, without p6 coming again.
        QString next = first.data->nextSeq;
        // The bound stops the test if the service never reports the last page.
        for (int pages = 0; pages < 10; ++pages) {
            const auto page = await(viewer->conversations().fetchConversationPage(next, 4));
            QVERIFY(page.ok());
            for (const auto& row : page.data->conversations) {
                QVERIFY2(!seen.contains(row.userID), qPrintable(row.userID + " repeated"));
                seen.append(row.userID);
            }
            if (page.data->isFinished) {
                break;
            }
            next = page.data->nextSeq;
        }
        // Every row that stayed in place came exactly once; the one that moved ahead of the
        // pages was announced by its event instead.
        for (const auto& peer : std::as_const(peers)) {
            // p10 is not in this list, so the row with the new conversation asks for all ten old
            // peers.
            QVERIFY2(peer == moved || seen.contains(peer), qPrintable(peer + " skipped"));
        }
        // A token that cannot be read is reported as an error; starting again from the top would
        // give the caller repeated rows.
        QCOMPARE(
            await(viewer->conversations().fetchConversationPage(QStringLiteral("garbage"), 4)).code,
            code::kInvalidParameter);
    }

    // A row keeps the latest 100 mentions, so a busy group cannot make it grow without end, while
    // the unread count goes on counting all of them.
    void mentionRecordsOfARowAreBounded()
    {
        auto a = bench->user(QStringLiteral("alice"));
        auto b = bench->user(QStringLiteral("bob"));
        QVERIFY(a && b);
        const QString group = a->createGroup({QStringLiteral("bob")});
        constexpr int kMentions = 110;
        qint64 lastSeq = 0;
        for (int i = 0; i < kMentions; ++i) {
            const auto text = a->messages().makeMentionTextMessage(QStringLiteral("@bob"),
                                                                   {QStringLiteral("bob")});
            const auto sent = await(a->messages().postMessage(*text.data, toGroup(group)));
            QVERIFY(sent.ok());
            // The expected bounds are taken from the last message, because other records in the
            // group, such as tips, may use up sequence numbers as well.
            lastSeq = sent.data->seqNumber();
        }
        const auto row =
            await(b->conversations().fetchConversation(QStringLiteral("group_") + group));
        QVERIFY(row.ok());
        QCOMPARE(row.data->unreadCount, kMentions);
        QCOMPARE(row.data->groupAtInfoList.size(), 100);
        QCOMPARE(row.data->groupAtInfoList.last().seq, lastSeq);
        // With 110 mentions the ten oldest are dropped: the hundred that stay run from lastSeq -
        // 99 to lastSeq.
        QCOMPARE(row.data->groupAtInfoList.first().seq, lastSeq - 99);
    }

    // A message meant only for users who are online reaches them as an event but leaves no
    // history, no row, no last message and no unread count.
    void onlineOnlySyncLeavesNoTrace()
    {
        auto a = bench->user(QStringLiteral("alice"));
        auto b = bench->user(QStringLiteral("bob"));
        SendOptions options = toUser(QStringLiteral("bob"));
        options.onlineUserOnly = true;
        options.excludedFromUnreadCount = true;
        options.excludedFromLastMessage = true;
        auto sync = *a->messages()
                         .makeCustomMessage(
                             QStringLiteral("{\"biz\":\"varmesh.peer_translation_preference\"}"),
                             QStringLiteral("peer translation preference"))
                         .data;
        const auto sent = await(a->messages().postMessage(sync, options));
        QVERIFY(sent.ok());
        // Even an unstored message gets a server id from the service.
        QVERIFY(!sent.data->msgID.isEmpty());
        QTRY_COMPARE(b->received.size(), 1);
        QVERIFY(b->received.first().onlineUserOnly);
        // Checked after the arrival, when a row event, which comes before its message, would
        // already be there.
        QVERIFY(b->rows.isEmpty());
        const auto history = await(b->messages().loadHistory(
            {ConversationType::C2c, QStringLiteral("alice"), 20, std::nullopt}));
        QVERIFY(history.data->isEmpty());
        // Asking for a conversation that has no row gives an empty one instead of an error, so the
        // test looks at its contents and then at the page, which must not list it.
        const auto row = await(b->conversations().fetchConversation(QStringLiteral("c2c_alice")));
        QVERIFY(!row.data->lastMessage);
        QCOMPARE(row.data->unreadCount, 0);
        const auto page = await(b->conversations().fetchConversationPage(QStringLiteral("0"), 10));
        QVERIFY(page.data->conversations.isEmpty());
    }

    // Checks case folding in two scripts, the total count on any page, the time window, and that a
    // search stays within the searcher's own conversations.
    void cloudSearchIgnoresCaseAndKeepsToTheWindow()
    {
        auto a = bench->user(QStringLiteral("alice"));
        auto b = bench->user(QStringLiteral("bob"));
        // The window below ends one second after the fresh message: the two sent after it
        // must not fall out of it just because a slow run crossed a second.
        bench->server().clock().freeze();
        // The clock goes two days back for the first message and returns to the same instant for
        // the others, which puts the old one well outside a window of one day.
        bench->server().clock().advanceMs(-2 * 86400 * 1000);
        const MessageRecord old =
            a->sendText(toUser(QStringLiteral("bob")), QStringLiteral("Hello old"));
        bench->server().clock().advanceMs(2 * 86400 * 1000);
        const MessageRecord fresh =
            a->sendText(toUser(QStringLiteral("bob")), QStringLiteral("HELLO Привет"));
        a->sendText(toUser(QStringLiteral("bob")), QStringLiteral("nothing here"));

        SearchParams params;
        params.conversationID = QStringLiteral("c2c_alice");
        params.keywords = {QStringLiteral("hello")};
        params.elemTypes = {1};
        auto result = await(b->messages().searchOnService(params));
        QVERIFY(result.ok());
        // Both greetings match whatever their case, and the newer one is listed first.
        QCOMPARE(result.data->totalCount, 2);
        QCOMPARE(result.data->items.first().messageList.first().msgID, fresh.msgID);
        QCOMPARE(result.data->items.first().messageList.last().msgID, old.msgID);

        // Every page of a search counts all of its matches, also a page past the last.
        params.pageSize = 1;
        // Page numbers start at 0: with one match to a page, page 1 holds the second match, and
        // page 5 is empty yet still reports 2.
        for (const int pageIndex : {1, 5}) {
            params.pageIndex = pageIndex;
            result = await(b->messages().searchOnService(params));
            QVERIFY(result.ok());
            QCOMPARE(result.data->totalCount, 2);
            QCOMPARE(result.data->items.isEmpty(), pageIndex == 5);
        }
        params.pageSize = 0;
        // The loop leaves the index at 5, a page without items, while the checks below call
        // first() on them.
        params.pageIndex = 0;

        params.keywords = {QStringLiteral("привет")};
        result = await(b->messages().searchOnService(params));
        QCOMPARE(result.data->totalCount, 1);

        params.keywords = {QStringLiteral("")};
        // The window reaches one day back from a second after the fresh message. Both messages of
        // the present instant lie inside it, the one from two days ago does not.
        params.searchTimePosition = fresh.timestamp + 1;
        params.searchTimePeriod = 86400;
        result = await(b->messages().searchOnService(params));
        QCOMPARE(result.data->totalCount, 2);
        QVERIFY(!idsOf(result.data->items.first().messageList).contains(old.msgID));

        // Another user's conversation is no one else's to search.
        auto c = bench->user(QStringLiteral("carol"));
        // Clearing the parameters drops the conversation and the window, so Carol's search covers
        // everything open to her, which is nothing of Alice and Bob's.
        params = {};
        params.keywords = {QStringLiteral("hello")};
        result = await(c->messages().searchOnService(params));
        QCOMPARE(result.data->totalCount, 0);
    }

    // The search must find stored messages after the service restarts, and after a reset it must
    // forget the old ones and go on finding new ones.
    void keywordSearchWorksAfterARestartAndAReset()
    {
        const auto countOf = [](SignedInImUser& searcher, const QString& keyword) {
            SearchParams params;
            params.keywords = {keyword};
            const auto found = await(searcher.messages().searchOnService(params));
            // A failed search gives -1, so it cannot be mistaken for a search without matches,
            // which gives 0.
            return found.ok() ? found.data->totalCount : -1;
        };
        {
            auto a = bench->user(QStringLiteral("alice"));
            auto b = bench->user(QStringLiteral("bob"));
            a->sendText(toUser(QStringLiteral("bob")), QStringLiteral("встреча завтра 明天见"));
        }
        // The users are signed in again after this, since the message to be found has to come from
        // what the service kept.
        QVERIFY(bench->server().restart());
        {
            auto b = bench->user(QStringLiteral("bob"));
            QCOMPARE(countOf(*b, QStringLiteral("встреча")), 1);
        }
        localserver::TestClient dev(bench->server().baseUrl(), bench->server().devKey());
        QVERIFY(dev.dev("POST", QStringLiteral("/__dev/reset")).isOk());
        auto a = bench->user(QStringLiteral("alice"));
        auto b = bench->user(QStringLiteral("bob"));
        a->sendText(toUser(QStringLiteral("bob")), QStringLiteral("встреча перенесена"));
        // Both texts contain this word, one sent before the reset and one after it. A count of 1
        // and not 2 shows that the old one has gone from the index, and the next check confirms it
        // with a word only the old text had.
        QCOMPARE(countOf(*b, QStringLiteral("встреча")), 1);
        QCOMPARE(countOf(*b, QStringLiteral("明天见")), 0);
        QCOMPARE(countOf(*b, QStringLiteral("перенесена")), 1);
    }

    // Compares the service's search with a plain pass over all texts. The expected list comes from
    // applying the matching rules to each message, so an index that misses or invents a match
    // shows up as a difference in ids, order or count.
    void indexedCloudSearchAnswersWhatTestingEachTextAnswers()
    {
        auto a = bench->user(QStringLiteral("alice"));
        auto b = bench->user(QStringLiteral("bob"));
        auto c = bench->user(QStringLiteral("carol"));
        const QStringList texts = mixedScriptTexts();
        // A second apart, so that newest first is one order.
        bench->server().clock().freeze();
        QList<MessageRecord> sent;
        // Every third message is Carol's and the others are Alice's, 11 and 22 of 33, so both
        // conversations get a mix of the texts. Prepending keeps the list newest first, the order
        // in which results are expected.
        for (int i = 0; i < 33; ++i) {
            bench->server().clock().advanceMs(1000);
            auto& sender = i % 3 == 2 ? c : a;
            sent.prepend(
                sender->sendText(toUser(QStringLiteral("bob")), texts.at(i % texts.size())));
        }
        // Index 4 counts from the newest: it is the message of i = 32 - 4 = 28, and 28 % 3 = 1
        // makes Alice its sender. If the numbers change, the message must still be one of hers, or
        // the recall is refused.
        const auto recalled = await(a->messages().recallMessage(sent.at(4)));
        QVERIFY(recalled.ok());
        // A recalled message must not be found any more, so it leaves the reference list as well.
        sent.removeAt(4);

        // The queries mix single characters, very short words, emoji with and without a skin tone,
        // other letter case, spaces, and quotes, brackets and operators that must be taken as
        // plain text. The last row has several keywords in each query, for which keywordMatch
        // matters.
        const QList<QStringList> queries{
            {"好"},          {"я"},          {"o"},         {"😀"},
            {"世界"},        {"ми"},         {"👍🏽"},  {"🏽"},
            {"😀😀"},          {"你好世"},     {"ПРИВЕТ"},    {"ЁЖИК"},
            {"hello"},       {"好的 ok"},    {"😀😀😀"},       {"aaa"},
            {"\"quoted\""},  {"and near(a"}, {"pre* -not"}, {"нет такого"},
            {"world", "大"}, {"кино", "я"},  {"я", "ok"},   {"привет", "дела"},
        };
        for (const QStringList& keywords : queries) {
            for (const int keywordMatch : {0, 1}) {
                for (const QString& conversation : {QString(), QStringLiteral("c2c_carol")}) {
                    SearchParams params;
                    params.conversationID = conversation;
                    params.keywords = keywords;
                    params.keywordMatch = keywordMatch;
                    // Serves as the reference: the same parameters, applied to one text at a time
                    // without an index.
                    const MessageSearch rules(params, 0);
                    QList<MessageRecord> expected;
                    for (const auto& message : std::as_const(sent)) {
                        if ((conversation.isEmpty() || message.sender == QStringLiteral("carol")) &&
                            rules.matchesText(message.elem<TextElem>()->text)) {
                            expected.append(message);
                        }
                    }
                    // Names the query in failure messages, as the line alone would not tell which
                    // of the many combinations failed.
                    const QString what = keywords.join(u'|') + u' ' + conversation;
                    params.pageSize = 4;
                    // The comparison with <= makes sure that a query without matches is asked
                    // once, and that a total divisible by four is followed by an empty page: 8
                    // matches give pages 0, 1 and 2, while 5 give 0 and 1.
                    for (params.pageIndex = 0; params.pageIndex * 4 <= expected.size();
                         ++params.pageIndex) {
                        const auto page = await(b->messages().searchOnService(params));
                        QVERIFY2(page.ok(), qPrintable(what));
                        QVERIFY2(page.data->totalCount == expected.size(), qPrintable(what));
                        // A page groups its messages by conversation, in the order they come.
                        QStringList wanted;
                        // Keeps the peers in the order they first appear, which the hash does not.
                        // A page with Carol, Alice, Carol is expected as both of Carol's messages
                        // followed by Alice's.
                        QList<QString> order;
                        QHash<QString, QStringList> byPeer;
                        for (const auto& message : expected.mid(params.pageIndex * 4, 4)) {
                            if (!order.contains(message.sender)) {
                                order.append(message.sender);
                            }
                            byPeer[message.sender].append(message.msgID);
                        }
                        for (const auto& peer : std::as_const(order)) {
                            wanted.append(byPeer.value(peer));
                        }
                        QStringList found;
                        for (const auto& item : page.data->items) {
                            found.append(idsOf(item.messageList));
                        }
                        QVERIFY2(found == wanted, qPrintable(what + u": " + found.join(u',') +
                                                             u" against " + wanted.join(u',')));
                    }
                }
            }
        }
    }

    // A merged message carries other messages inside it. The recipient gets only a reference and
    // loads the contents on demand, and whoever receives it by forwarding can do the same.
    void mergedForwardKeepsTheOriginals()
    {
        auto a = bench->user(QStringLiteral("alice"));
        auto b = bench->user(QStringLiteral("bob"));
        auto c = bench->user(QStringLiteral("carol"));
        QList<MessageRecord> originals;
        for (const auto* text : {"one", "two", "three"}) {
            originals.append(a->sendText(toUser(QStringLiteral("bob")), QString::fromLatin1(text)));
        }
        const auto merged = b->messages().makeMergedMessage(
            originals, QStringLiteral("Chat history"), {QStringLiteral("a: one")},
            QStringLiteral("[Chat history]"));
        const auto sent =
            await(b->messages().postMessage(*merged.data, toUser(QStringLiteral("carol"))));
        QVERIFY(sent.ok());
        // The sender's own record keeps the three originals, in contrast to the one that arrives
        // at Carol's side.
        QCOMPARE(sent.data->elem<MergerElem>()->messageList.size(), 3);
        QTRY_COMPARE(c->received.size(), 1);
        const MessageRecord incoming = c->received.first();
        // The empty list with a reference tells the client that there is something to download.
        QVERIFY(incoming.elem<MergerElem>()->messageList.isEmpty());
        QVERIFY(!incoming.elem<MergerElem>()->mergeRef.isEmpty());
        const auto inner = await(c->messages().downloadMergedMessages(incoming));
        QVERIFY(inner.ok());
        // The contents are the original messages with their server ids and senders, not copies in
        // the name of the one who forwarded them.
        QCOMPARE(idsOf(*inner.data), idsOf(originals));
        QCOMPARE(inner.data->at(1).sender, QStringLiteral("alice"));
        QCOMPARE(std::get<TextElem>(inner.data->at(2).element).text, QStringLiteral("three"));

        // Forwarded on, it downloads for the next reader too; an outsider gets nothing.
        const auto copy = c->messages().makeForwardCopy(incoming);
        const auto forwarded =
            await(c->messages().postMessage(*copy.data, toUser(QStringLiteral("alice"))));
        QVERIFY(forwarded.ok());
        QTRY_COMPARE(a->received.size(), 1);
        QCOMPARE(idsOf(*await(a->messages().downloadMergedMessages(a->received.first())).data),
                 idsOf(originals));
        // Dave is handed the record itself, reference included, but was never sent it. Knowing the
        // reference is not enough, and the error is that of a message that does not exist.
        auto d = bench->user(QStringLiteral("dave"));
        QCOMPARE(await(d->messages().downloadMergedMessages(incoming)).code,
                 code::kMessageNotFound);
    }

    // Each row sets the four switches and the code the sender should get, 0 standing for success.
    void sendPolicy_data()
    {
        QTest::addColumn<bool>("friendsOnly");
        QTest::addColumn<bool>("friends");
        QTest::addColumn<bool>("bobBlocksAlice");
        QTest::addColumn<bool>("aliceBlocksBob");
        QTest::addColumn<int>("expected");
        QTest::newRow("open") << false << false << false << false << 0;
        QTest::newRow("friends only, strangers")
            << true << false << false << false << code::kNotFriends;
        QTest::newRow("friends only, friends") << true << true << false << false << 0;
        QTest::newRow("blocked by recipient")
            << false << true << true << false << code::kBlockedByRecipient;
        QTest::newRow("recipient blocked")
            << false << true << false << true << code::kRecipientInBlacklist;
        // Three reasons to refuse hold at once here, strangers under a friends-only policy and a
        // block on either side; the recipient's block is the one reported.
        QTest::newRow("both ways, recipient first")
            << true << false << true << true << code::kBlockedByRecipient;
    }

    // Applies one row of switches, sends a single text from Alice to Bob and checks the code, then
    // where a refused message remains.
    void sendPolicy()
    {
        QFETCH(bool, friendsOnly);
        QFETCH(bool, friends);
        QFETCH(bool, bobBlocksAlice);
        QFETCH(bool, aliceBlocksBob);
        QFETCH(int, expected);
        auto a = bench->user(QStringLiteral("alice"));
        auto b = bench->user(QStringLiteral("bob"));
        bench->admin().setPolicy({friendsOnly, std::nullopt, std::nullopt});
        if (friends) {
            QVERIFY(
                bench->admin().setFriendship(QStringLiteral("alice"), QStringLiteral("bob")).ok());
        }
        // The first user is the owner of the list and the second the one on it. Both calls are
        // made in every row, with the flag deciding whether the entry is set.
        bench->admin().setBlacklist(QStringLiteral("bob"), QStringLiteral("alice"), bobBlocksAlice);
        bench->admin().setBlacklist(QStringLiteral("alice"), QStringLiteral("bob"), aliceBlocksBob);
        // The record is kept because a refused send has no server id, and the check of the history
        // below finds it by its client id.
        const auto text = *a->messages().makeTextMessage(QStringLiteral("hi")).data;
        const auto sent = await(a->messages().postMessage(text, toUser(QStringLiteral("bob"))));
        QCOMPARE(sent.code, expected);
        if (expected != 0) {
            // The refused send stays on the sender's device as failed, and nowhere else.
            const auto history = await(a->messages().loadHistory(
                {ConversationType::C2c, QStringLiteral("bob"), 20, std::nullopt}));
            QCOMPARE(history.data->size(), 1);
            QCOMPARE(history.data->first().status, MessageStatus::SendFailed);
            QCOMPARE(history.data->first().id, text.id);
            QVERIFY(await(b->messages().loadHistory(
                              {ConversationType::C2c, QStringLiteral("alice"), 20, std::nullopt}))
                        .data->isEmpty());
        }
    }

    // Goes through three ways for a session to end: a second login on the same device kind, a
    // signature that runs out, and a connection dropped by the service. The first two log the user
    // out; the last is repaired by the client itself.
    void sessionsAreKickedExpiredAndResumed()
    {
        auto first = bench->user(QStringLiteral("alice"));
        auto second = bench->user(QStringLiteral("alice"));
        QTRY_VERIFY(first->log.contains(QStringLiteral("kicked")));
        QCOMPARE(first->sdk().loginStatus(), LoginStatus::LoggedOut);
        QCOMPARE(second->sdk().loginStatus(), LoginStatus::LoggedIn);

        // Built by hand because the signature needs a lifetime of 60 s, which is passed to
        // signatureFor.
        auto shortLived = std::make_unique<SignedInImUser>(QStringLiteral("bob"), bench->imUrl());
        QCOMPARE(shortLived->login(bench->signatureFor(QStringLiteral("bob"), 60)), 0);
        // Moves the service's clock one second past that lifetime without waiting for it.
        bench->server().clock().advanceMs(61 * 1000);
        // The long timeout leaves room for the service to notice the expiry in real time, as only
        // its clock was moved.
        QTRY_VERIFY_WITH_TIMEOUT(shortLived->log.contains(QStringLiteral("expired")), 15000);
        QCOMPARE(shortLived->sdk().loginStatus(), LoginStatus::LoggedOut);

        auto b = bench->user(QStringLiteral("bob"));
        QVERIFY(b);
        localserver::im::ImSession* session = serverSessionOf(QStringLiteral("bob"));
        QVERIFY(session);
        // Closed from the service's end, so that Bob's client sees a lost connection and not a
        // logout.
        session->close(QStringLiteral("dropped by the test"));
        const MessageRecord missed1 =
            second->sendText(toUser(QStringLiteral("bob")), QStringLiteral("1"));
        const MessageRecord missed2 =
            second->sendText(toUser(QStringLiteral("bob")), QStringLiteral("2"));
        // Waits for the second message, since the first must have come by then. The time has to
        // cover the reconnection and the sync that brings both.
        QTRY_VERIFY_WITH_TIMEOUT(b->log.contains(QStringLiteral("msg:") + missed2.msgID), 20000);
        // Catching up must not announce a message twice, and the two must come in the order they
        // were sent.
        QCOMPARE(b->countInLog(QStringLiteral("msg:") + missed1.msgID), 1);
        QVERIFY(b->log.indexOf(QStringLiteral("msg:") + missed1.msgID) <
                b->log.indexOf(QStringLiteral("msg:") + missed2.msgID));
        QTRY_VERIFY(b->log.contains(QStringLiteral("sync-finished")));
        QCOMPARE(b->sdk().loginStatus(), LoginStatus::LoggedIn);
        // Messages that arrive by way of the sync count as unread just as live ones do.
        QCOMPARE(b->lastRow(QStringLiteral("c2c_alice"))->unreadCount, 2);
    }
};

// Needs no display: the tests run on a QCoreApplication, whose event loop the SDK and the service
// in this process share.
QTEST_GUILESS_MAIN(TestImTwoUsers)
#include "tst_im_two_users.moc"
