/*
 * Checks the rules that turn incoming records, receipts, recalls and pin syncs into the state of a
 * chat, by calling them directly on lists in memory. Records are written in a short text form and,
 * after a merge, read back as texts, so expected lists can be compared as plain strings. Merging
 * is checked twice: first the full merge itself, then the one-record merge through a key index,
 * which must agree with it. Pin syncs go through their real parser before they are ordered by time
 * and resolved into a pin.
 */
#include "app/core/logger/captured_log.h"
#include "features/chat/models/chat_message_exception.h"
#include "features/chat/utils/chat_message_key_index.h"
#include "features/chat/utils/chat_message_list.h"
#include "features/chat/utils/chat_message_revoke.h"
#include "features/chat/utils/chat_pin_sync.h"
#include "features/chat/utils/chat_read_receipts.h"
#include "features/chat/utils/chat_send_failure.h"

#include <QTest>

namespace {

using Records = QList<im::MessageRecord>;

// A text record "<msgID>@<time>", optionally "#<sequence>" after the time; an id starting with
// "local:" is a client id only, "-" is no id at all.
im::MessageRecord record(const QString& shorthand, const QString& text = QString())
{
    // For "c@10#3" the parts are "c" and "10#3", which give msgID "c", timestamp 10 and seq "3".
    // Blanks are kept, so " b @30" gives the padded id " b ".
    const QStringList parts = shorthand.split(u'@');
    im::MessageRecord message;
    if (parts.first().startsWith(QStringLiteral("local:"))) {
        // Skips the six characters of "local:". The server id stays empty, so the record can be
        // told apart only by its client id.
        message.id = parts.first().mid(6);
    } else if (parts.first() != u'-') {
        message.msgID = parts.first();
    }
    // Without an "@" this is an empty string, whose split still holds one entry, so first() is
    // valid and the time becomes 0.
    const QStringList timeAndSequence = parts.value(1).split(u'#');
    message.timestamp = timeAndSequence.first().toLongLong();
    // The sequence is kept as a string, and "0" stands for a record the service has not numbered.
    message.seq = timeAndSequence.value(1, QStringLiteral("0"));
    // The shorthand doubles as the text unless one is given. That lets a test see which of two
    // records with the same key survived a merge.
    message.setElement(im::TextElem{text.isEmpty() ? shorthand : text});
    return message;
}

// Keeps the order as written, even when it is unsorted or repeats a key; several merge rows depend
// on such lists.
Records records(const QStringList& shorthands)
{
    Records list;
    for (const QString& shorthand : shorthands) {
        list.append(record(shorthand));
    }
    return list;
}

// The element pointer is followed without a check, so the list may hold text records only, as
// those built by record() are.
QStringList texts(const Records& list)
{
    QStringList result;
    for (const im::MessageRecord& message : list) {
        result.append(message.elem<im::TextElem>()->text);
    }
    return result;
}

// The id comes from the time, so two records made for the same second share one: time 70 gives
// "c70" twice. That matters if such records are ever merged by key.
im::MessageRecord custom(const QString& data, qint64 time = 0, bool sentByService = false)
{
    im::MessageRecord message;
    message.msgID = QStringLiteral("c%1").arg(time);
    message.timestamp = time;
    message.setElement(im::CustomElem{data, QString(), QString()});
    message.sentByService = sentByService;
    return message;
}

// The six values go in by one arg() call and are not escaped. Quotes or backslashes in them would
// make the JSON malformed, and the result would no longer count as a pin sync.
QString pinData(const QString& action, const QString& conversation, const QString& id,
                const QString& sender, const QString& content, const QString& preview = {})
{
    return QStringLiteral(R"({"biz":"varmesh.message_pin","version":1,"action":"%1",)"
                          R"("conversation_id":"%2","message_id":"%3","sender_name":"%4",)"
                          R"("content":"%5","preview_text":"%6"})")
        .arg(action, conversation, id, sender, content, preview);
}

// Dereferences the parser's optional at once, so the arguments must form a sync that the parser
// accepts. The conversation is fixed to "group_g1".
GroupMessagePinSyncMessage pinSync(const QString& action, const QString& id, const QString& sender,
                                   const QString& content, const QString& preview = {})
{
    return *parseGroupMessagePinSyncMessage(
        custom(pinData(action, QStringLiteral("group_g1"), id, sender, content, preview)));
}

} // namespace

// The pure rules of a chat's holder: which messages show, merging, receipts, recalls, send
// failure keys and pin syncs.
class ChatNotifierRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Covers both sides of the rule: signals meant for the program alone are hidden, while data
    // that is unknown, broken or wrongly typed stays visible so that no message silently
    // disappears.
    void silentSignalsAreHidden_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("sentByService");
        QTest::addColumn<bool>("visible");
        QTest::newRow("pin sync") << pinData("pinned", "group_g1", "m1", "Ann", "hi") << false
                                  << false;
        QTest::newRow("translation-language sync")
            << R"({"biz":"varmesh.peer_translation_preference","target_language":"ru"})" << false
            << false;
        // This signal is marked as sent by the service, and so is the to-do event below, which
        // stays. Being sent by the service is therefore not enough to hide a record.
        QTest::newRow("friend-request signal from the service")
            << R"({"biz":"varmesh.friend_request_created","request_id":"r1"})" << true << false;
        QTest::newRow("to-do event stays")
            << R"({"biz":"varmesh.group_todo","action":"created","conversation_id":"group_g1",)"
               R"("todo":{"id":"t1","title":"x"}})"
            << true << true;
        QTest::newRow("unknown custom data stays") << R"({"biz":"other"})" << false << true;
        QTest::newRow("malformed custom data stays") << "{not json" << false << true;
        // The conversation id is the number 7 where a string is expected. The kind alone must not
        // hide the record: the payload is no proper sync, so it is shown.
        QTest::newRow("pin sync with a wrong-typed member stays")
            << R"({"biz":"varmesh.message_pin","action":"pinned","conversation_id":7})" << false
            << true;
    }

    void silentSignalsAreHidden()
    {
        QFETCH(QString, data);
        QFETCH(bool, sentByService);
        QTEST(isVisibleChatMessage(custom(data, 1, sentByService)), "visible");
        // The list filter has to agree with the single-record rule: one record goes in, and one or
        // none comes out.
        QCOMPARE(filterVisibleMessages({custom(data, 1, sentByService)}).size(),
                 isVisibleChatMessage(custom(data, 1, sentByService)) ? 1 : 0);
    }

    void mergeKeepsOneRecordPerKeySorted_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("incoming");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("interleaved by time") << QStringList{"a@10", "c@30"} << QStringList{"b@20"}
                                             << QStringList{"a@10", "b@20", "c@30"};
        // Records without a key are dropped from both sides, the list already held as well as the
        // incoming page.
        QTest::newRow("keyless records are left out")
            << QStringList{"a@10", "-@15"} << QStringList{"-@20"} << QStringList{"a@10"};
        // Both sides carry the same client id and no server id, so they are one message and only
        // one record remains.
        QTest::newRow("client id is the key when the server id is blank")
            << QStringList{"local:x@10"} << QStringList{"local:x@10"} << QStringList{"local:x@10"};
        // None of these records has a sequence, so equal times must not be reordered: the held
        // ones come first, then the new one.
        QTest::newRow("equal times keep their order of arrival")
            << QStringList{"a@10", "b@10"} << QStringList{"c@10"}
            << QStringList{"a@10", "b@10", "c@10"};
        // An older page merged into the list: the service's sequence orders one second.
        QTest::newRow("equal times in the service's sequence")
            << QStringList{"c@10#3", "d@11#4"} << QStringList{"a@9#1", "b@10#2"}
            << QStringList{"a@9#1", "b@10#2", "c@10#3", "d@11#4"};
        // The local record has sequence "0", which must not be sorted against real numbers. It
        // stays first, while b with 2 moves ahead of c with 3.
        QTest::newRow("a record the service has not numbered keeps its place in its second")
            << QStringList{"local:x@10", "c@10#3"} << QStringList{"b@10#2"}
            << QStringList{"local:x@10", "b@10#2", "c@10#3"};
    }

    void mergeKeepsOneRecordPerKeySorted()
    {
        QFETCH(QStringList, existing);
        QFETCH(QStringList, incoming);
        // Incoming records are the first argument and the held list the second. Swapping them
        // would change which record wins for a shared key and the order of equal times.
        QTEST(texts(mergeChatMessages(records(incoming), records(existing))), "expected");
    }

    void aLaterRecordWinsAtItsSortedPlace()
    {
        const Records existing = records({"a@10", "b@20", "c@30"});
        // The new "a" replaces the old one and is sorted by its own time: 25 lies between 20 and
        // 30, so it moves from first place to second.
        const Records merged = mergeChatMessages({record("a@25", "a again")}, existing);
        QCOMPARE(texts(merged), (QStringList{"b@20", "a again", "c@30"}));
    }

    // One record merged through the key index gives exactly the full merge, whether it is
    // appended or merged in full.
    void oneRecordThroughTheIndexMergesLikeTheFullMerge_data()
    {
        // The rows cover both the case where the record can simply go at the end and those where
        // it cannot: an older time, a known key, a lower sequence, or a list that is itself
        // unsorted or holds keyless or repeated records.
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("incoming");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("newer, new key")
            << QStringList{"a@10", "b@20"} << "c@30" << QStringList{"a@10", "b@20", "c@30"};
        QTest::newRow("into an empty list") << QStringList{} << "a@10" << QStringList{"a@10"};
        QTest::newRow("the newest time again goes last")
            << QStringList{"a@10", "b@20"} << "c@20" << QStringList{"a@10", "b@20", "c@20"};
        // Time 20 equals the newest time, but sequence 2 comes before 3. Comparing times alone
        // would append c after b.
        QTest::newRow("the newest time again with an earlier sequence")
            << QStringList{"a@10#1", "b@20#3"} << "c@20#2"
            << QStringList{"a@10#1", "c@20#2", "b@20#3"};
        QTest::newRow("older, new key")
            << QStringList{"a@10", "c@30"} << "b@20" << QStringList{"a@10", "b@20", "c@30"};
        QTest::newRow("a listed key again, newer")
            << QStringList{"a@10", "b@20"} << "b@30" << QStringList{"a@10", "b@30"};
        // The replaced record now ties with b at 20 and must stay ahead of it. Removing the old
        // one and appending the new one would give b, a, unlike the full merge.
        QTest::newRow("a listed key again, at the newest time keeps its place")
            << QStringList{"a@10", "b@20"} << "a@20" << QStringList{"a@20", "b@20"};
        QTest::newRow("a listed key again, older")
            << QStringList{"a@10", "b@20", "c@30"} << "c@5" << QStringList{"c@5", "a@10", "b@20"};
        // A server id and a client id with the same text are the same key, so the two records are
        // one message and the newer replaces the local one.
        QTest::newRow("a server id equal to a listed client id")
            << QStringList{"local:x@10"} << "x@20" << QStringList{"x@20"};
        // Keys are compared trimmed, but the record keeps its own id and text, hence " b @30" in
        // the result.
        QTest::newRow("a padded key is the same key")
            << QStringList{"a@10", "b@20"} << " b @30" << QStringList{"a@10", " b @30"};
        QTest::newRow("keyless") << QStringList{"a@10"} << "-@20" << QStringList{"a@10"};
        // Appending would be wrong here although the new record is the newest: the full merge
        // would also have put a and b in order.
        QTest::newRow("unsorted list (a restored cache)")
            << QStringList{"b@20", "a@10"} << "c@30" << QStringList{"a@10", "b@20", "c@30"};
        QTest::newRow("list with a keyless record")
            << QStringList{"a@10", "-@15"} << "c@30" << QStringList{"a@10", "c@30"};
        QTest::newRow("list with a key twice")
            << QStringList{"a@10", "a@20"} << "c@30" << QStringList{"a@20", "c@30"};
    }

    void oneRecordThroughTheIndexMergesLikeTheFullMerge()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, incoming);
        const Records list = records(existing);
        // Starts empty and is given a list it has not seen, so the first call has to read the keys
        // from that list.
        ChatMessageKeyIndex index;
        const Records merged = index.mergeOne(record(incoming), list);
        QTEST(texts(merged), "expected");
        // Compares whole records, not just their texts, so a difference in ids, times or status
        // would show as well.
        QCOMPARE(merged, mergeChatMessages({record(incoming)}, list));
        // The index goes on from its own result.
        const im::MessageRecord newest = record("z@99");
        // Time 99 is later than the others in these rows, so this second call adds a new newest
        // record to a list the index has just produced.
        QCOMPARE(index.mergeOne(newest, merged), mergeChatMessages({newest}, merged));
    }

    // A burst of new, repeated, older and equal-time records gives at every step what the full
    // merge gives; so does a list changed elsewhere between two records.
    void aBurstThroughTheIndexMatchesTheFullMerge()
    {
        ChatMessageKeyIndex index;
        Records fast;
        Records full;
        for (int i = 0; i < 120; ++i) {
            // Sends some records back in time: 13 gets time 6, which ties with k6 and lies well
            // before the newest record. The others take their own number as the time.
            const int time = i % 10 == 3 ? i / 2 : i;
            // Some numbers reuse an earlier key: 22 becomes k7 and replaces the record already
            // listed. At 73 both rules meet, so k24 comes again at time 36, older than the end of
            // the list.
            const im::MessageRecord message =
                record(QStringLiteral("k%1@%2").arg(i % 17 == 5 ? i / 3 : i).arg(time),
                       QStringLiteral("text %1").arg(i));
            fast = index.mergeOne(message, fast);
            full = mergeChatMessages({message}, full);
            // Checked after every record, because a wrong step could be hidden by a later full
            // merge that sorts the list again.
            QCOMPARE(fast, full);
        }
        // Same size, other records: the receipts or a recall made a new list.
        Records changed = fast;
        // The list keeps its length but loses its newest record and is no longer sorted, as time
        // -1 now stands last. An index that recognised lists by size alone would go on using the
        // old keys.
        changed[changed.size() - 1] = record("older@-1");
        // Both directions matter: the new key must be found and the replaced one forgotten, even
        // though the index was last used on the earlier list.
        QVERIFY(index.contains(changed, QStringLiteral("older")));
        QVERIFY(!index.contains(changed, fast.constLast().msgID));
        const im::MessageRecord newest = record("newest@1000");
        const Records merged = index.mergeOne(newest, changed);
        QCOMPARE(merged, mergeChatMessages({newest}, changed));
        // The out-of-place record has moved from last to first, which shows that the new record
        // was not just appended to the unsorted list.
        QCOMPARE(texts(merged).first(), QStringLiteral("older@-1"));
        QVERIFY(index.contains(merged, QStringLiteral("newest")));
    }

    // Only records that are both own and failed are picked up; someone else's failed record and an
    // own sent one are left out. The value 3 is the number of SendFailed.
    void failedOwnRecordsAreMarked()
    {
        im::MessageRecord failed = record("f@1");
        failed.isSelf = true;
        failed.status = im::MessageStatus::SendFailed;
        im::MessageRecord othersFailed = record("o@2");
        othersFailed.status = im::MessageStatus::SendFailed;
        im::MessageRecord sent = record("s@3");
        sent.isSelf = true;
        sent.status = im::MessageStatus::Sent;
        const QHash<QString, int> expected{{QStringLiteral("f"), 3}};
        QCOMPARE(hydrateOutgoingSendStatus({failed, othersFailed, sent}), expected);
    }

    // One message can be tracked under its server id and its client id. Both entries must go,
    // whatever their status, and the padded " l1 " must still match the key "l1".
    void sendStatusLosesEveryIdentifierOfARecord()
    {
        im::MessageRecord local = record("m1@1");
        local.id = QStringLiteral(" l1 ");
        const QHash<QString, int> status{{"m1", 1}, {"l1", 3}, {"other", 3}};
        const QHash<QString, int> expected{{"other", 3}};
        QCOMPARE(sendStatusWithout(status, local), expected);
    }

    // In a one-to-one chat the peer flag decides and the counts are 0. In a group the counts
    // decide: a message is read when somebody has read it and nobody is left.
    void receiptsMarkReadMessages_data()
    {
        QTest::addColumn<bool>("isC2c");
        QTest::addColumn<bool>("isPeerRead");
        QTest::addColumn<qint64>("readCount");
        QTest::addColumn<qint64>("unreadCount");
        QTest::addColumn<bool>("belongs");
        QTest::addColumn<bool>("read");
        QTest::newRow("one-to-one read") << true << true << 0LL << 0LL << true << true;
        QTest::newRow("one-to-one unread") << true << false << 0LL << 0LL << true << false;
        // The receipt itself says read, but the test's predicate refuses it as not belonging to
        // this chat, so it must change nothing.
        QTest::newRow("other chat's receipt") << true << true << 0LL << 0LL << false << false;
        QTest::newRow("group all read") << false << false << 3LL << 0LL << true << true;
        QTest::newRow("group one left unread") << false << false << 5LL << 1LL << true << false;
        // Nobody unread is not enough: with both counts at 0 there is no reader, so the message
        // stays unread.
        QTest::newRow("group nobody read") << false << false << 0LL << 0LL << true << false;
    }

    void receiptsMarkReadMessages()
    {
        QFETCH(bool, isC2c);
        QFETCH(bool, isPeerRead);
        QFETCH(qint64, readCount);
        QFETCH(qint64, unreadCount);
        QFETCH(bool, belongs);
        QFETCH(bool, read);
        const Records messages = records({"a@1", "b@2"});
        im::ReadReceipt receipt;
        // Padded on purpose: the receipt must still find the message "b".
        receipt.msgID = QStringLiteral(" b ");
        receipt.isPeerRead = isPeerRead;
        receipt.readCount = readCount;
        receipt.unreadCount = unreadCount;
        const auto result = applyMessageReadReceipts(
            [belongs](const im::ReadReceipt&) { return belongs; }, isC2c, messages, {receipt});
        // An empty result means that no message changed, so the caller can keep its list. A value
        // holds the new list, in which only b is marked and a is untouched.
        QCOMPARE(result.has_value(), read);
        if (read) {
            QVERIFY(!result->at(0).isPeerRead);
            QVERIFY(result->at(1).isPeerRead);
        }
    }

    void aLaterReceiptForTheSameMessageWins()
    {
        im::ReadReceipt read;
        read.msgID = QStringLiteral("a");
        read.isPeerRead = true;
        im::ReadReceipt unread = read;
        unread.isPeerRead = false;
        const auto all = [](const im::ReadReceipt&) { return true; };
        // The order inside one batch decides. Read followed by unread ends as unread, which
        // changes nothing and gives no list; the other way round the message is marked.
        QVERIFY(!applyMessageReadReceipts(all, true, records({"a@1"}), {read, unread}));
        QVERIFY(applyMessageReadReceipts(all, true, records({"a@1"}), {unread, read}));
    }

    void revokeWindowAndState_data()
    {
        QTest::addColumn<bool>("isSelf");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("msgID");
        QTest::addColumn<qint64>("sentAt");
        QTest::addColumn<bool>("allowed");
        // Has to equal the moment passed to canRevokeChatMessage in the slot below, since the rows
        // give the sending time relative to it.
        const qint64 now = 1'000'000;
        // The limit is inclusive: exactly 120 seconds is still allowed and 121 is not.
        QTest::newRow("120 s ago") << true << 2 << "m" << now - 120 << true;
        QTest::newRow("121 s ago") << true << 2 << "m" << now - 121 << false;
        QTest::newRow("someone else's") << false << 2 << "m" << now << false;
        QTest::newRow("failed") << true << 3 << "m" << now << false;
        QTest::newRow("sending") << true << 1 << "m" << now << false;
        QTest::newRow("recalled") << true << 6 << "m" << now << false;
        // A server id of blanks counts as none, and without one a message cannot be recalled.
        QTest::newRow("no server id") << true << 2 << " " << now << false;
        // Without a sending time the age is unknown, so recalling is refused.
        QTest::newRow("no time") << true << 2 << "m" << 0LL << false;
    }

    void revokeWindowAndState()
    {
        QFETCH(bool, isSelf);
        QFETCH(int, status);
        QFETCH(QString, msgID);
        QFETCH(qint64, sentAt);
        im::MessageRecord message;
        message.isSelf = isSelf;
        message.status = static_cast<im::MessageStatus>(status);
        message.msgID = msgID;
        message.timestamp = sentAt;
        QTEST(canRevokeChatMessage(message, 1'000'000), "allowed");
        // Run for every row, so it also shows that the other statuses used here, 1, 2 and 3, are
        // not taken for recalled.
        QCOMPARE(isChatMessageRevoked(message), status == 6);
    }

    // Three codes have a text key of their own. Another code and a missing one share the general
    // key, so the caller has a text in both cases.
    void sendFailureKeys_data()
    {
        QTest::addColumn<std::optional<int>>("code");
        QTest::addColumn<QString>("key");
        QTest::newRow("blocked") << std::optional(120001) << "chatSendBlockedByRecipient";
        QTest::newRow("blacklist") << std::optional(120002) << "chatSendRecipientInBlacklist";
        QTest::newRow("not friends") << std::optional(120003) << "chatSendNotFriends";
        QTest::newRow("other code") << std::optional(6014) << "errorRequestFailed";
        QTest::newRow("no code") << std::optional<int>() << "errorRequestFailed";
    }

    void sendFailureKeys()
    {
        QFETCH(std::optional<int>, code);
        QTEST(chatSendFailureKey(code), "key");
    }

    // The first column is the time of the last sync applied, empty if there was none. A sync older
    // than that is refused and an equal time is accepted, so 90 and 99 fail against 100 while 100
    // passes.
    void pinSyncsOrderedByServerTime_data()
    {
        QTest::addColumn<std::optional<qint64>>("latest");
        QTest::addColumn<QString>("action");
        QTest::addColumn<qint64>("time");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<bool>("pinned");
        QTest::newRow("first pin") << std::optional<qint64>() << "pinned" << 90LL << true << true;
        QTest::newRow("older pin")
            << std::optional<qint64>(100) << "pinned" << 90LL << false << false;
        QTest::newRow("same time pin")
            << std::optional<qint64>(100) << "pinned" << 100LL << true << true;
        // An accepted unpin reports applied but carries no pin. The caller must look at applied
        // first, because a refused sync has no pin either.
        QTest::newRow("unpin at the same time")
            << std::optional<qint64>(100) << "unpinned" << 100LL << true << false;
        QTest::newRow("older unpin")
            << std::optional<qint64>(100) << "unpinned" << 99LL << false << false;
    }

    void pinSyncsOrderedByServerTime()
    {
        QFETCH(std::optional<qint64>, latest);
        QFETCH(QString, action);
        QFETCH(qint64, time);
        const PinSyncOutcome outcome =
            applyPinSyncAt(latest, pinSync(action, "m1", "Ann", "hello"), time, {}, {});
        QTEST(outcome.applied, "applied");
        QTEST(outcome.pin.has_value(), "pinned");
        if (outcome.pin) {
            // The pin takes the time passed in, which becomes the mark for judging later syncs.
            QCOMPARE(outcome.pin->messageServerTime, time);
        }
    }

    // Sender and content may come from the sync itself, from its older preview text or from the
    // pinned message, and the rows show when each source steps in.
    void pinsAreResolvedFromPreviewAndMessage_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<bool>("messageLoaded");
        QTest::addColumn<QString>("expectedSender");
        QTest::addColumn<QString>("expectedContent");
        QTest::newRow("preview with colon") << ""
                                            << ""
                                            << "Ann: hello" << false << "Ann"
                                            << "hello";
        QTest::newRow("preview with full-width colon") << ""
                                                       << ""
                                                       << "Ann：hello" << false << "Ann"
                                                       << "hello";
        // "ME" names the person who wrote the sync, not the author as others see him, so the
        // loaded message's nickname "Bob" replaces it. In the next row there is no message to ask
        // and the placeholder stays.
        QTest::newRow("placeholder, message loaded") << "ME"
                                                     << "hi"
                                                     << "" << true << "Bob"
                                                     << "hi";
        QTest::newRow("placeholder, message not loaded") << "ME"
                                                         << "hi"
                                                         << "" << false << "ME"
                                                         << "hi";
        QTest::newRow("nothing to show") << ""
                                         << ""
                                         << "" << false << ""
                                         << "";
    }

    void pinsAreResolvedFromPreviewAndMessage()
    {
        QFETCH(QString, sender);
        QFETCH(QString, content);
        QFETCH(QString, preview);
        QFETCH(bool, messageLoaded);
        im::MessageRecord pinned = record("m1@5");
        pinned.nickName = QStringLiteral("Bob");
        // The message id is padded. It has to come out as "m1", and it must be trimmed before the
        // loaded message "m1" can be found.
        const PinnedMessage pin =
            resolvePinnedMessageFromSync(pinSync("pinned", " m1 ", sender, content, preview), {},
                                         messageLoaded ? Records{pinned} : Records{});
        QCOMPARE(pin.messageId, QStringLiteral("m1"));
        QTEST(pin.senderName, "expectedSender");
        QTEST(pin.content, "expectedContent");
        // A pin needs both a sender and a content to be applied. The row with nothing to show
        // resolves to two empty strings, so its sync must be refused even though no earlier one
        // exists.
        const bool resolvable = !pin.senderName.isEmpty() && !pin.content.isEmpty();
        QCOMPARE(applyPinSyncAt(std::nullopt, pinSync("pinned", "m1", sender, content, preview), 1,
                                {}, messageLoaded ? Records{pinned} : Records{})
                     .applied,
                 resolvable);
    }

    void historyPageGivesItsNewestMatchingSync()
    {
        // The order in the page matters. Time 90 belongs to another chat and the text at 80 is no
        // sync, which leaves 50, 70 and 70; of the two at 70 the later in the page, the pin of m3,
        // wins over the unpin.
        const Records page{
            custom(pinData("pinned", "group_g1", "m1", "Ann", "one"), 50),
            custom(pinData("pinned", "group_g2", "m2", "Ann", "other chat"), 90),
            custom(pinData("unpinned", "group_g1", "m1", "", ""), 70),
            custom(pinData("pinned", "group_g1", "m3", "Ann", "three"), 70),
            record("t@80"),
        };
        const auto concerns = [](const QString& id) { return id == u"group_g1"; };
        const std::optional<TimedPinSync> chosen = newestPinSyncInPage(page, 0, concerns);
        QVERIFY(chosen);
        QCOMPARE(chosen->time, 70);
        QCOMPARE(chosen->sync.messageId, QStringLiteral("m3"));
        // The second argument is the earliest time of interest. With 71 the syncs of this chat are
        // too old, and the one at 90 still does not count because it concerns another chat.
        QVERIFY(!newestPinSyncInPage(page, 71, concerns));
    }

    // The service refusing is expected and only warned of; any other failure is an error.
    void failuresAreLoggedByTheirKind()
    {
        CapturedLog& log = CapturedLog::install();
        // Empties what was captured before, so that the checks below can match only the two
        // failures logged here.
        log.clear();
        // The exceptions are passed as pointers, as a catch block would hand them on; the logger
        // has to rethrow or inspect them to tell the kinds apart. Both keep the caller's title
        // after the level sign.
        logChatMessageFailure(QStringLiteral("Load refused"),
                              std::make_exception_ptr(ChatMessageException(6014, "not logged in")));
        logChatMessageFailure(QStringLiteral("Load broke"),
                              std::make_exception_ptr(std::runtime_error("bad state")));
        // The captured log is printed if the check fails, which shows the level that was actually
        // used.
        QVERIFY2(log.contains(QStringLiteral("⚠️ Load refused")), qPrintable(log.text()));
        QVERIFY2(log.contains(QStringLiteral("⛔ Load broke")), qPrintable(log.text()));
    }
};

QTEST_GUILESS_MAIN(ChatNotifierRulesTest)
#include "tst_chat_notifier_rules.moc"
