/*
 * Covers the chat state's copying, the key that identifies a message, pending uploads, and the
 * name, picture and initial shown for a sender. Copies are made from one state and compared with
 * it, to show which fields change and that the source stays as it was. The label tests walk
 * through a chain of fallbacks, blanking the preferred sources so that the next one has to answer.
 * Texts made only of whitespace count as missing throughout those chains.
 */
#include "features/chat/models/chat_state.h"
#include "features/chat/utils/message_sender_labels.h"

#include <QTest>

// The chat state's copy rules, message keys and the sender labels of bubbles.
class ChatStateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void copyKeepsWhatIsNotGivenAndClearFlagsWin()
    {
        const ChatState initial = ChatState::initial(false, true, QStringLiteral("ru"));
        QCOMPARE(initial.status, ChatStatus::loading);
        QVERIFY(initial.hasMore);
        QVERIFY(!initial.sessionAutoTranslate);
        QCOMPARE(initial.targetLanguage, QStringLiteral("ru"));

        im::MessageRecord held;
        held.msgID = QStringLiteral("m1");
        // Designated initializers name only the fields to change and must follow the order in
        // which the struct declares them. All the optional fields are filled here, so that the
        // copies below have something to keep or clear.
        const ChatState failed =
            initial.copyWith({.errorKey = QStringLiteral("errorRequestFailed"),
                              .pinnedMessage = PinnedMessage{"m1", "Ann", "hello", 0},
                              .highlightMessageId = QStringLiteral("m1"),
                              .deferredTailMessages = QList<im::MessageRecord>{held},
                              .sendFailureKey = QStringLiteral("errorSendFailed")});
        QCOMPARE(failed.errorKey.value_or(QString()), QStringLiteral("errorRequestFailed"));

        // Gives the status alone, so whatever else differs from the source would be a value lost
        // in copying.
        const ChatState untouched = failed.copyWith({.status = ChatStatus::ready});
        QCOMPARE(untouched.status, ChatStatus::ready);
        QVERIFY(untouched.errorKey == failed.errorKey);
        QVERIFY(untouched.pinnedMessage == failed.pinnedMessage);
        QCOMPARE(untouched.deferredTailMessages.size(), 1);
        QCOMPARE(untouched.targetLanguage, QStringLiteral("ru"));

        // Gives a new value and the clear flag for the same four fields. The flag has to win,
        // leaving the fields empty and not holding "errorOther" or "m2".
        const ChatState cleared =
            failed.copyWith({.errorKey = QStringLiteral("errorOther"),
                             .pinnedMessage = PinnedMessage{"m2", "Bo", "x", 5},
                             .highlightMessageId = QStringLiteral("m2"),
                             .deferredTailMessages = QList<im::MessageRecord>{held, held},
                             .clearError = true,
                             .clearPinnedMessage = true,
                             .clearHighlightMessageId = true,
                             .clearDeferredTailMessages = true});
        QVERIFY(!cleared.errorKey);
        QVERIFY(!cleared.pinnedMessage);
        QVERIFY(!cleared.highlightMessageId);
        QVERIFY(cleared.deferredTailMessages.isEmpty());
        // No flag clears these.
        QCOMPARE(cleared.sendFailureKey.value_or(QString()), QStringLiteral("errorSendFailed"));
        // The copies above must not have altered the state they were made from.
        QCOMPARE(failed.errorKey.value_or(QString()), QStringLiteral("errorRequestFailed"));
    }

    void messageKey_data()
    {
        QTest::addColumn<QString>("msgID");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("key");
        // The server id wins over "c1" and is trimmed.
        QTest::newRow("server id") << " m1 "
                                   << "c1"
                                   << "m1";
        // Two spaces do not count as a server id, so the local id is used, trimmed as well.
        QTest::newRow("blank server id") << "  "
                                         << " c1 "
                                         << "c1";
        // A space and a tab are both blank, so there is no key. The empty expected text stands for
        // that.
        QTest::newRow("none") << " "
                              << "\t"
                              << "";
    }

    void messageKey()
    {
        QFETCH(QString, msgID);
        QFETCH(QString, id);
        QFETCH(QString, key);
        im::MessageRecord message;
        message.msgID = msgID;
        message.id = id;
        QCOMPARE(chatMessageKey(message).value_or(QString()), key);
        // The comparison above turns a missing key into an empty text, so this one is needed to
        // tell the two apart.
        QCOMPARE(chatMessageKey(message).has_value(), !key.isEmpty());
    }

    void pendingUploadChangesOnlyItsProgressStatusAndError()
    {
        const PendingFileUpload upload("u-1", "a.pdf", 12, QStringLiteral("/tmp/a.pdf"));
        const PendingFileUpload failed =
            upload.copyWith(0.5, PendingFileUploadStatus::failed, QStringLiteral("errorUpload"));
        QCOMPARE(failed.id(), upload.id());
        QVERIFY(failed.localPath() == upload.localPath());
        QCOMPARE(failed.progress(), 0.5);
        QCOMPARE(failed.status(), PendingFileUploadStatus::failed);
        // Neither a progress nor an error is given here, so the error set by the earlier copy has
        // to remain.
        QCOMPARE(failed.copyWith(std::nullopt).errorKey().value_or(QString()),
                 QStringLiteral("errorUpload"));
    }

    // The rows pin down this order: own name (own messages only), remark, the message's name card,
    // its nickname, the member's name card, the profile name, and last the sender id "s1". A
    // member or profile name that merely repeats the id is passed over.
    void senderName_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("ownName");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("nameCard");
        QTest::addColumn<QString>("nickName");
        QTest::addColumn<QString>("memberCard");
        QTest::addColumn<QString>("profileName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own name first") << true << " Me "
                                        << "R"
                                        << "C"
                                        << "N"
                                        << ""
                                        << ""
                                        << "Me";
        // An own message whose own name is blank goes on through the same chain as other people's
        // messages.
        QTest::newRow("own, blank name: remark") << true << " "
                                                 << "R"
                                                 << "C"
                                                 << "N"
                                                 << ""
                                                 << ""
                                                 << "R";
        // The own name "Me" is filled in but must be ignored, because the message is not an own
        // one.
        QTest::newRow("remark before name card") << false << "Me"
                                                 << "R"
                                                 << "C"
                                                 << "N"
                                                 << ""
                                                 << ""
                                                 << "R";
        QTest::newRow("name card") << false << ""
                                   << ""
                                   << " C "
                                   << "N"
                                   << ""
                                   << ""
                                   << "C";
        // The nickname carried by the message, "N", goes before the member's card "M".
        QTest::newRow("nickname") << false << ""
                                  << ""
                                  << ""
                                  << "N"
                                  << "M"
                                  << ""
                                  << "N";
        QTest::newRow("member display name") << false << ""
                                             << ""
                                             << ""
                                             << ""
                                             << "M"
                                             << "P"
                                             << "M";
        // The member card "s1" equals the sender id and says nothing new, so the search goes on to
        // "P".
        QTest::newRow("member name is the id: profile name") << false << ""
                                                             << ""
                                                             << ""
                                                             << ""
                                                             << "s1"
                                                             << "P"
                                                             << "P";
        // Both names repeat the id, so the chain runs to its end and returns the id itself.
        QTest::newRow("profile name is the id: id") << false << ""
                                                    << ""
                                                    << ""
                                                    << ""
                                                    << "s1"
                                                    << "s1"
                                                    << "s1";
        QTest::newRow("nothing but the id") << false << ""
                                            << ""
                                            << ""
                                            << ""
                                            << ""
                                            << ""
                                            << "s1";
    }

    void senderName()
    {
        QFETCH(bool, own);
        QFETCH(QString, ownName);
        QFETCH(QString, remark);
        QFETCH(QString, nameCard);
        QFETCH(QString, nickName);
        QFETCH(QString, memberCard);
        QFETCH(QString, profileName);
        QFETCH(QString, expected);
        im::MessageRecord message;
        message.sender = QStringLiteral("s1");
        message.nameCard = nameCard;
        message.nickName = nickName;
        std::optional<im::GroupMember> member;
        // A member exists only in rows that give it a card, so the other rows test an absent
        // member, not one with a blank card.
        if (!memberCard.isEmpty()) {
            member.emplace();
            member->userID = QStringLiteral("s1");
            member->nameCard = memberCard;
        }
        // An empty profile column is passed as no value, for the same reason.
        QCOMPARE(resolveMessageSenderName(
                     own, message, ownName, member,
                     profileName.isEmpty() ? std::nullopt : std::optional(profileName), remark),
                 expected);
    }

    void senderAvatar()
    {
        im::MessageRecord message;
        message.faceUrl = QStringLiteral("https://x/face.png");
        im::GroupMember member;
        member.userID = QStringLiteral("s1");
        member.faceUrl = QStringLiteral("https://x/member.png");
        // An own message uses the own picture or nothing: with a blank own address, the message,
        // member and profile pictures are all passed over. This differs from names, where an own
        // message does fall back.
        QVERIFY(!resolveMessageSenderAvatarUrl(true, message, " ", member, "https://x/f.png"));
        QCOMPARE(
            resolveMessageSenderAvatarUrl(true, message, "https://x/me.png").value_or(QString()),
            QStringLiteral("https://x/me.png"));
        // For someone else's message the own picture is ignored, and the message's face goes
        // before the member's.
        QCOMPARE(resolveMessageSenderAvatarUrl(false, message, "https://x/me.png", member)
                     .value_or(QString()),
                 QStringLiteral("https://x/face.png"));
        // Stays blank for the rest of the test, so the checks below reach the member, then the
        // profile, then nothing.
        message.faceUrl = QStringLiteral("  ");
        QCOMPARE(resolveMessageSenderAvatarUrl(false, message, {}, member).value_or(QString()),
                 QStringLiteral("https://x/member.png"));
        // Without a member the profile picture is used, with its surrounding spaces trimmed.
        QCOMPARE(resolveMessageSenderAvatarUrl(false, message, {}, std::nullopt, " https://x/f ")
                     .value_or(QString()),
                 QStringLiteral("https://x/f"));
        QVERIFY(!resolveMessageSenderAvatarUrl(false, message, {}));
    }

    // The initial is the first character as a reader sees it, after leading spaces are skipped.
    // Such a character can span several UTF-16 units, so taking the first QChar would break most
    // of the rows after "han".
    void avatarInitial_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        // A name with nothing visible in it gets a question mark.
        QTest::newRow("blank") << "  "
                               << "?";
        QTest::newRow("latin") << "  Ann"
                               << "A";
        QTest::newRow("han") << "张三"
                             << "张";
        // This emoji is a surrogate pair, and half of it would not be a valid character.
        QTest::newRow("emoji outside the basic plane") << "😀 Lena"
                                                       << "😀";
        // The variation selector after the heart belongs to it and must not be cut off.
        QTest::newRow("emoji with a selector") << "❤️Masha"
                                               << "❤️";
        // Three emoji of two units each and two zero-width joiners make eight units that count as
        // one character.
        QTest::newRow("joined family") << "👨‍👩‍👧 Home"
                                       << "👨‍👩‍👧";
        // A flag is a pair of regional indicator symbols, four units in all. The first symbol
        // alone would not show the flag.
        QTest::newRow("flag") << "🇷🇺Иван"
                              << "🇷🇺";
        // The letter and its accent are separate code points that stay together. The expected text
        // also shows that a small letter is not capitalized.
        QTest::newRow("combining mark") << "e\u0301mile"
                                        << "e\u0301";
    }

    void avatarInitial()
    {
        QFETCH(QString, name);
        QTEST(resolveAvatarInitial(name), "initial");
    }
};

QTEST_GUILESS_MAIN(ChatStateTest)
#include "tst_chat_state.moc"
