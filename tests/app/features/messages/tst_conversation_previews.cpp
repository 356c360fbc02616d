// Previews, time texts and copies of conversation records, in the three interface languages.

#include "core/l10n/app_localizations.h"
#include "features/chat/models/chat_contact_card_payload.h"
#include "features/chat/models/chat_file_message_payload.h"
#include "features/messages/utils/conversation_copy.h"
#include "features/messages/utils/conversation_preview.h"
#include "features/messages/utils/conversation_time.h"
#include "im/conversation_record.h"

#include <QTest>
#include <QTimeZone>

namespace {

using Language = AppLocalizations::Language;

im::MessageRecord textMessage(const QString& text, qint64 time = 1000)
{
    im::MessageRecord message;
    message.setElement(im::TextElem{text});
    message.timestamp = time;
    message.status = im::MessageStatus::Sent;
    return message;
}

im::MessageRecord ofType(im::ElemType type)
{
    im::MessageRecord message;
    message.elemType = type;
    message.status = im::MessageStatus::Sent;
    return message;
}

im::MessageRecord recalled(bool self, const QString& groupId, const QString& nickName)
{
    im::MessageRecord message = textMessage(QStringLiteral("secret"));
    message.status = im::MessageStatus::Recalled;
    message.isSelf = self;
    message.groupID = groupId;
    message.nickName = nickName;
    return message;
}

im::MessageRecord custom(const QString& data, bool byService)
{
    im::MessageRecord message;
    message.setElement(im::CustomElem{data, {}, {}});
    message.status = im::MessageStatus::Sent;
    message.sentByService = byService;
    return message;
}

im::MessageRecord fileMessage(const QString& fileName)
{
    ChatFileMessagePayload payload;
    payload.fileId = QStringLiteral("f1");
    payload.fileName = fileName;
    payload.contentType = QStringLiteral("application/pdf");
    payload.conversationId = QStringLiteral("c2c_u1");
    return custom(payload.toJsonString(), false);
}

im::MessageRecord contactCard(const QString& userId)
{
    ChatContactCardPayload card;
    card.userId = userId;
    card.nickname = QStringLiteral("Anna");
    return custom(card.toJsonString(), false);
}

im::MessageRecord groupTip(im::GroupTipsType type, const QString& memberName,
                           const QString& newName = {})
{
    im::GroupTipsElem tips;
    tips.type = type;
    tips.groupID = QStringLiteral("g1");
    tips.opMember.userID = QStringLiteral("u1");
    tips.opMember.nickName = QStringLiteral("Wang");
    if (!memberName.isEmpty()) {
        im::GroupMember member;
        member.userID = QStringLiteral("u2");
        member.nameCard = memberName;
        tips.memberList.append(member);
    }
    if (!newName.isNull()) {
        tips.groupChangeInfoList.append(
            im::GroupChangeInfo{static_cast<int>(im::GroupChangeType::Name), newName});
    }
    im::MessageRecord message;
    message.setElement(tips);
    message.groupID = tips.groupID;
    message.status = im::MessageStatus::Sent;
    return message;
}

} // namespace

class TestConversationPreviews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void messagePreview_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<im::MessageRecord>("message");
        QTest::addColumn<QString>("expected");

        const int en = static_cast<int>(Language::en);
        const int zh = static_cast<int>(Language::zh);
        const int ru = static_cast<int>(Language::ru);
        QTest::newRow("text trimmed") << en << textMessage(QStringLiteral("  hi  ")) << "hi";
        QTest::newRow("recalled by me") << en << recalled(true, {}, {}) << "You recalled a message";
        QTest::newRow("recalled in group by nickname")
            << en << recalled(false, QStringLiteral("g1"), QStringLiteral(" Ann "))
            << "Ann recalled a message";
        QTest::newRow("recalled in group without a name")
            << en << recalled(false, QStringLiteral("g1"), {}) << "A message was recalled";
        QTest::newRow("recalled one-to-one, named")
            << en << recalled(false, {}, QStringLiteral("Ann")) << "A message was recalled";
        QTest::newRow("recalled one-to-one, zh")
            << zh << recalled(false, {}, QStringLiteral("Ann")) << "对方撤回了一条消息";
        QTest::newRow("recalled in group, ru")
            << ru << recalled(false, QStringLiteral("g1"), QStringLiteral("Аня"))
            << "Аня отозвал(а) сообщение";
        QTest::newRow("file element") << en << ofType(im::ElemType::File) << "[File]";
        QTest::newRow("image zh") << zh << ofType(im::ElemType::Image) << "[图片]";
        QTest::newRow("sound") << en << ofType(im::ElemType::Sound) << "[Voice]";
        QTest::newRow("video ru") << ru << ofType(im::ElemType::Video) << "[Видео]";
        QTest::newRow("location") << en << ofType(im::ElemType::Location) << "[Location]";
        QTest::newRow("face") << en << ofType(im::ElemType::Face) << "[Sticker]";
        QTest::newRow("tips without text")
            << en << ofType(im::ElemType::GroupTips) << "[System message]";
        QTest::newRow("group report")
            << en << ofType(im::ElemType::GroupReport) << "[System message]";
        QTest::newRow("merged") << zh << ofType(im::ElemType::Merger) << "[聊天记录]";
        QTest::newRow("stream") << en << ofType(im::ElemType::Stream) << "[Streaming message]";
        QTest::newRow("type 0") << en << ofType(im::ElemType::None) << "[Message]";
        QTest::newRow("type 13") << en << ofType(static_cast<im::ElemType>(13)) << "[Message]";
        QTest::newRow("plain custom") << en << custom(QStringLiteral("{}"), false) << "[Message]";
        QTest::newRow("friend accepted")
            << en << custom(QStringLiteral(R"({"biz":"varmesh.friend_accepted"})"), true)
            << "You are now friends. Start chatting!";
        QTest::newRow("friend request signal")
            << en
            << custom(
                   QStringLiteral(R"({"biz":"varmesh.friend_request_created","request_id":"r"})"),
                   true)
            << "";
    }

    void messagePreview()
    {
        QFETCH(int, language);
        QFETCH(im::MessageRecord, message);
        QFETCH(QString, expected);
        QCOMPARE(
            buildMessagePreview(message, AppLocalizations::of(static_cast<Language>(language))),
            expected);
    }

    // The program's own readers: files, contact cards and group tips of the chat engine's formats.
    void chatFormatsPreview_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<im::MessageRecord>("message");
        QTest::addColumn<QString>("expected");

        const int en = static_cast<int>(Language::en);
        const int zh = static_cast<int>(Language::zh);
        const int ru = static_cast<int>(Language::ru);
        QTest::newRow("file en") << en << fileMessage(QStringLiteral("plan.pdf"))
                                 << "[File] plan.pdf";
        QTest::newRow("file zh") << zh << fileMessage(QStringLiteral("计划.pdf"))
                                 << "[文件] 计划.pdf";
        QTest::newRow("file ru") << ru << fileMessage(QStringLiteral("план.pdf"))
                                 << "[Файл] план.pdf";
        QTest::newRow("file without name") << en << fileMessage(QString()) << "[Message]";
        QTest::newRow("card en") << en << contactCard(QStringLiteral("u2")) << "[Contact Card]";
        QTest::newRow("card zh") << zh << contactCard(QStringLiteral("u2")) << "[个人名片]";
        QTest::newRow("card ru") << ru << contactCard(QStringLiteral("u2")) << "[Визитка]";
        QTest::newRow("card without user") << en << contactCard(QString()) << "[Message]";
        QTest::newRow("joined en")
            << en << groupTip(im::GroupTipsType::Joined, QStringLiteral("Ann"))
            << "Ann joined the group";
        QTest::newRow("joined zh")
            << zh << groupTip(im::GroupTipsType::Joined, QStringLiteral("Ann")) << "Ann 加入群聊";
        QTest::newRow("removed ru")
            << ru << groupTip(im::GroupTipsType::Removed, QStringLiteral("Аня"))
            << "Wang исключил(а) Аня из группы";
        QTest::newRow("renamed en")
            << en << groupTip(im::GroupTipsType::InfoChanged, {}, QStringLiteral("Team"))
            << "Wang changed the group name to \"Team\"";
        QTest::newRow("invited without members")
            << en << groupTip(im::GroupTipsType::Invited, {}) << "[System message]";
    }

    void chatFormatsPreview()
    {
        QFETCH(int, language);
        QFETCH(im::MessageRecord, message);
        QFETCH(QString, expected);
        QCOMPARE(
            buildMessagePreview(message, AppLocalizations::of(static_cast<Language>(language))),
            expected);
    }

    void readersOfTheChatEngineComeFirst()
    {
        const ConversationPreviewReaders readers{
            [](const im::MessageRecord&) {
                return std::optional<QString>(QStringLiteral("a.pdf"));
            },
            [](const im::MessageRecord&) { return true; },
            [](const im::MessageRecord&, const AppLocalizations&) {
                return std::optional<QString>(QStringLiteral("Ann joined"));
            },
        };
        const auto& en = AppLocalizations::of(Language::en);
        QCOMPARE(buildMessagePreview(custom(QStringLiteral("{}"), false), en, readers),
                 QStringLiteral("[File] a.pdf"));
        ConversationPreviewReaders cardOnly = readers;
        cardOnly.fileName = [](const im::MessageRecord&) { return std::optional<QString>(); };
        QCOMPARE(buildMessagePreview(custom(QStringLiteral("{}"), false),
                                     AppLocalizations::of(Language::ru), cardOnly),
                 QStringLiteral("[Визитка]"));
        QCOMPARE(buildMessagePreview(
                     ofType(im::ElemType::GroupTips), en,
                     ConversationPreviewReaders{cardOnly.fileName,
                                                [](const im::MessageRecord&) { return false; },
                                                readers.groupTipsText}),
                 QStringLiteral("Ann joined"));
    }

    void draftComesBeforeTheLastMessage()
    {
        im::ConversationRecord conversation;
        conversation.lastMessage = textMessage(QStringLiteral("last"), 500);
        conversation.draftText = QStringLiteral("  hi ");
        conversation.draftEditTime = 900;
        const auto& en = AppLocalizations::of(Language::en);
        QCOMPARE(buildConversationPreview(conversation, en), QStringLiteral("[Draft] hi"));
        QCOMPARE(resolveConversationTimestamp(conversation), std::optional<qint64>(900));

        conversation.draftEditTime = 0;
        QCOMPARE(resolveConversationTimestamp(conversation), std::optional<qint64>(500));

        conversation.draftText = QStringLiteral("   ");
        conversation.draftEditTime = 900;
        QCOMPARE(buildConversationPreview(conversation, en), QStringLiteral("last"));
        QCOMPARE(resolveConversationTimestamp(conversation), std::optional<qint64>(500));

        conversation.lastMessage.reset();
        QCOMPARE(buildConversationPreview(conversation, en), QString());
        QCOMPARE(resolveConversationTimestamp(conversation), std::nullopt);
    }

    void timeText_data()
    {
        QTest::addColumn<QString>("timeZone");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("localeTag");
        QTest::addColumn<QString>("expected");

        const QString berlin = QStringLiteral("Europe/Berlin");
        const QTimeZone zone(berlin.toUtf8());
        const auto at = [&](int y, int m, int d, int h, int min) {
            return QDateTime(QDate(y, m, d), QTime(h, min), zone);
        };
        const QDateTime noon = at(2026, 6, 15, 12, 0);
        QTest::newRow("00:01 today") << berlin << noon << at(2026, 6, 15, 0, 1) << "en"
                                     << "00:01";
        QTest::newRow("23:59 yesterday") << berlin << noon << at(2026, 6, 14, 23, 59) << "en"
                                         << "Yesterday";
        QTest::newRow("yesterday zh") << berlin << noon << at(2026, 6, 14, 8, 0) << "zh-CN"
                                      << "昨天";
        QTest::newRow("two days ago") << berlin << noon << at(2026, 6, 13, 9, 0) << "en"
                                      << "Jun 13";
        QTest::newRow("two days ago ru") << berlin << noon << at(2026, 6, 13, 9, 0) << "ru"
                                         << "13 июн.";
        QTest::newRow("last year") << berlin << noon << at(2025, 12, 31, 9, 0) << "en"
                                   << "12/31/2025";
        // The day after the clocks went forward has 24 hours again, but midnight minus 86,400 s
        // lands at 23:00 two days before; the calendar day is what counts.
        QTest::newRow("after spring change")
            << berlin << at(2026, 3, 30, 0, 30) << at(2026, 3, 29, 0, 10) << "en"
            << "Yesterday";
        QTest::newRow("after autumn change")
            << berlin << at(2026, 10, 26, 0, 30) << at(2026, 10, 25, 23, 50) << "en"
            << "Yesterday";
        QTest::newRow("autumn change, two days")
            << berlin << at(2026, 10, 26, 0, 30) << at(2026, 10, 24, 23, 50) << "en"
            << "Oct 24";
    }

    void timeText()
    {
        QFETCH(QString, timeZone);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, moment);
        QFETCH(QString, localeTag);
        QFETCH(QString, expected);
        const QByteArray previous = qgetenv("TZ");
        qputenv("TZ", timeZone.toUtf8());
        tzset();
        const QString text = formatConversationTime(AppLocalizations::of(QLocale(localeTag)),
                                                    localeTag, moment.toSecsSinceEpoch(), now);
        qputenv("TZ", previous);
        tzset();
        QCOMPARE(text, expected);
    }

    void noTimeShowsNothing()
    {
        const auto& en = AppLocalizations::of(Language::en);
        QCOMPARE(formatConversationTime(en, QStringLiteral("en"), std::nullopt), QString());
        QCOMPARE(formatConversationTime(en, QStringLiteral("en"), 0), QString());
        QCOMPARE(formatConversationTime(en, QStringLiteral("en"), -5), QString());
    }

    void copyReplacesOnlyWhatIsGiven()
    {
        im::ConversationRecord original;
        original.conversationID = QStringLiteral("c2c_u1");
        original.isPinned = true;
        original.recvOpt = 2;
        original.unreadCount = 4;
        original.lastMessage = textMessage(QStringLiteral("x"));
        const im::ConversationRecord copy =
            copyConversation(original, ConversationChanges().unread(0));
        QCOMPARE(copy.unreadCount, 0);
        QVERIFY(copy.isPinned);
        QCOMPARE(copy.recvOpt, 2);
        QCOMPARE(copy.lastMessage, original.lastMessage);
        QCOMPARE(original.unreadCount, 4);

        const im::ConversationRecord changed =
            copyConversation(original, ConversationChanges().pinned(false).receiveOption(0));
        QVERIFY(!changed.isPinned);
        QCOMPARE(changed.recvOpt, 0);
        QCOMPARE(changed.unreadCount, 4);
    }
};

QTEST_GUILESS_MAIN(TestConversationPreviews)
#include "tst_conversation_previews.moc"
