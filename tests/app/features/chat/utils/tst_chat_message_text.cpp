/*
 * Drives the chat text and date helpers through Qt Test, mostly by tables: a slot ending in _data
 * fills rows, and the slot with the same base name runs once per row. Small builders turn plain
 * values into message records, so a row shows only what matters to it. Language-dependent helpers
 * are handed their localization, and the date formatters also get the present moment, so results
 * do not hang on the machine's language or clock. The slots share nothing but a few constant group
 * members.
 */
#include "core/l10n/app_localizations.h"
#include "features/chat/utils/chat_date_format.h"
#include "features/chat/utils/chat_message_text.h"
#include "features/chat/utils/code_point_text.h"
#include "features/chat/utils/pinned_message_text.h"
#include "features/chat/utils/translatable_message.h"
#include "im/message_record.h"

#include <QTest>

namespace {

using Language = AppLocalizations::Language;
using OptionalText = std::optional<QString>;

// The payload goes in the element's first member and the other two stay empty. Pass true for
// sentByService when the record has to look as if the service had sent it.
im::MessageRecord customMessage(const QString& data, bool sentByService = false)
{
    im::MessageRecord message;
    message.setElement(im::CustomElem{data, QString(), QString()});
    message.sentByService = sentByService;
    return message;
}

// Both values are filled in by one arg() call, so a "%2" inside the name would not be replaced
// again. Nothing is escaped for JSON: a quote or backslash in an argument would break the payload.
im::MessageRecord fileMessage(const QString& name, const QString& contentType)
{
    return customMessage(QStringLiteral(R"({"biz":"varmesh.file","file_id":"f1",)"
                                        R"("file_name":"%1","content_type":"%2",)"
                                        R"("conversation_id":"c2c_u2"})")
                             .arg(name, contentType));
}

// Sets the kind without any element data, which lets a row test what the text falls back to when
// the element is absent, or a kind cast from a bare number.
im::MessageRecord kindOnly(im::ElemType type)
{
    im::MessageRecord message;
    message.setLabelOnlyElement(type);
    return message;
}

// Takes the element by value and moves it on, so one builder serves text, media, location and
// group-tip elements alike.
template <class E> im::MessageRecord withElement(E element)
{
    im::MessageRecord message;
    message.setElement(std::move(element));
    return message;
}

// Mind the order of the three strings: name card, nickname, user ID. Swapping them still compiles
// and changes which name a tip is expected to show.
im::GroupMember member(const QString& nameCard, const QString& nickName, const QString& userID)
{
    im::GroupMember result;
    result.nameCard = nameCard;
    result.nickName = nickName;
    result.userID = userID;
    return result;
}

// The changes are left out for tips about people; only the InfoChanged rows pass them.
im::MessageRecord tips(im::GroupTipsType type, const im::GroupMember& op,
                       const QList<im::GroupMember>& members,
                       const QList<im::GroupChangeInfo>& changes = {})
{
    im::GroupTipsElem element;
    element.type = type;
    element.opMember = op;
    element.memberList = members;
    element.groupChangeInfoList = changes;
    return withElement(element);
}

// The blanks around the nickname are deliberate: the expected texts say "Ann", so they pass only
// if names are trimmed. With no name card, the nickname is used ahead of the user ID.
const im::GroupMember kAnn = member(QString(), QStringLiteral(" Ann "), QStringLiteral("u1"));
const im::GroupMember kBo =
    member(QStringLiteral("Bo"), QStringLiteral("Bob"), QStringLiteral("u2"));
// A card of one blank counts as no name, and there is no nickname or ID to fall back to. Rows use
// this member to reach the cases where a tip cannot be worded.
const im::GroupMember kNameless = member(QStringLiteral(" "), QString(), QString());

// Reads the date and time in the machine's local zone and returns seconds. The helpers under test
// must also count days locally, or rows close to midnight would land on the wrong day.
qint64 localStamp(const QDate& date, const QTime& time)
{
    return QDateTime(date, time).toSecsSinceEpoch();
}

} // namespace

// The one-line texts of messages, group tips, pinned-message helpers and the dates of the list.
class ChatMessageTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Values in a row must follow the column order and match the column types, since Qt Test
    // checks them only at run time. Plain string literals are stored as QString, read as UTF-8,
    // which is why the Russian and Chinese texts can be written directly.
    void oneLineText_data()
    {
        QTest::addColumn<im::MessageRecord>("message");
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("expected");

        // The name has no extension, so only the content type can make this an image. The heic
        // record below is the reverse: its content type is empty and the name alone must decide.
        const auto image = fileMessage(QStringLiteral("shot"), QStringLiteral("image/png"));
        const auto pdf = fileMessage(QStringLiteral("a.pdf"), QStringLiteral("application/pdf"));
        const auto heic = fileMessage(QStringLiteral("x.heic"), QString());
        const auto card = customMessage(
            QStringLiteral(R"({"biz":"varmesh.contact_card","user_id":"u3","nickname":"Ann"})"));
        const auto accepted =
            customMessage(QStringLiteral(R"({"biz":"varmesh.friend_accepted"})"), true);
        const auto pin = customMessage(QStringLiteral(
            R"({"biz":"varmesh.message_pin","action":"pinned","conversation_id":"c"})"));
        // The conversation, name and content type are left out, so the payload names the file kind
        // but is not accepted as a file. Its row expects the general message label, not a file
        // label.
        const auto brokenFile =
            customMessage(QStringLiteral(R"({"biz":"varmesh.file","file_id":"f1"})"));

        // Images sent as files show only the label, without the name, while the pdf rows show
        // label and name.
        QTest::newRow("image file en") << image << Language::en << "[Image]";
        QTest::newRow("image file ru") << image << Language::ru << "[Изображение]";
        QTest::newRow("image by name") << heic << Language::zh << "[图片]";
        QTest::newRow("pdf en") << pdf << Language::en << "[File] a.pdf";
        QTest::newRow("pdf zh") << pdf << Language::zh << "[文件] a.pdf";
        QTest::newRow("pdf ru") << pdf << Language::ru << "[Файл] a.pdf";
        QTest::newRow("card en") << card << Language::en << "[Contact Card]";
        QTest::newRow("card zh") << card << Language::zh << "[个人名片]";
        QTest::newRow("card ru") << card << Language::ru << "[Визитка]";
        QTest::newRow("friend accepted") << accepted << Language::en << "[Message]";
        QTest::newRow("pin sync") << pin << Language::ru << "[Сообщение]";
        QTest::newRow("rejected file") << brokenFile << Language::zh << "[消息]";
        QTest::newRow("text trimmed")
            << withElement(im::TextElem{QStringLiteral("  hi \n")}) << Language::en << "hi";
        // A text record that lost its element gives an empty line, whereas the other kinds without
        // an element give a label.
        QTest::newRow("text without element") << kindOnly(im::ElemType::Text) << Language::en << "";
        QTest::newRow("image element") << withElement(im::ImageElem{}) << Language::en << "[Image]";
        QTest::newRow("voice ru") << withElement(im::SoundElem{}) << Language::ru << "[Голосовое]";
        QTest::newRow("video zh") << withElement(im::VideoElem{}) << Language::zh << "[视频]";
        // With no file name there is just the label, and no blank left hanging after it.
        QTest::newRow("file element") << withElement(im::FileElem{}) << Language::en << "[File]";
        QTest::newRow("location ru")
            << withElement(im::LocationElem{}) << Language::ru << "[Местоположение]";
        QTest::newRow("sticker zh") << withElement(im::FaceElem{}) << Language::zh << "[表情]";
        QTest::newRow("merged en")
            << withElement(im::MergerElem{}) << Language::en << "[Chat history]";
        QTest::newRow("merged ru")
            << withElement(im::MergerElem{}) << Language::ru << "[История чата]";
        QTest::newRow("group report")
            << kindOnly(im::ElemType::GroupReport) << Language::zh << "[系统消息]";
        QTest::newRow("stream ru")
            << kindOnly(im::ElemType::Stream) << Language::ru << "[Потоковое сообщение]";
        QTest::newRow("no element") << kindOnly(im::ElemType::None) << Language::en << "[Message]";
        QTest::newRow("unknown kind") << kindOnly(im::ElemType(42)) << Language::en << "[Message]";
        // The operator is Ann but the text names Bo: for a leaving tip the member list comes
        // before the operator.
        QTest::newRow("tip en") << tips(im::GroupTipsType::Left, kAnn, {kBo}) << Language::en
                                << "Bo left the group";
        // An invitation needs a named operator. Without one the tip has no wording, and the
        // one-line text falls back to the system label instead of going empty.
        QTest::newRow("tip without text") << tips(im::GroupTipsType::Invited, kNameless, {kBo})
                                          << Language::en << "[System message]";
    }

    void oneLineText()
    {
        QFETCH(im::MessageRecord, message);
        QFETCH(Language, language);
        // QTEST takes the expected value from the named column, so the string must match the
        // column name, and the column must have the type of the computed value.
        QTEST(resolveChatMessageText(message, AppLocalizations::of(language)), "expected");
    }

    // The expected column is an optional so that "no wording" stays distinct from an empty string.
    // Rows ending in OptionalText() require the helper to return no value.
    void groupTips_data()
    {
        QTest::addColumn<im::MessageRecord>("message");
        QTest::addColumn<Language>("language");
        QTest::addColumn<OptionalText>("expected");

        // Of the two changes only the one starting with 1 is taken as a new group name. The blanks
        // around "Team" check that the new name is trimmed before it is quoted.
        const im::GroupChangeInfo otherChange{2, QStringLiteral("intro")};
        const im::GroupChangeInfo rename{1, QStringLiteral(" Team ")};
        QTest::newRow("joined") << tips(im::GroupTipsType::Joined, kAnn, {kAnn, kBo})
                                << Language::en << OptionalText("Ann, Bo joined the group");
        QTest::newRow("joined, names fall back to the operator")
            << tips(im::GroupTipsType::Joined, kAnn, {kNameless}) << Language::en
            << OptionalText("Ann joined the group");
        QTest::newRow("joined zh") << tips(im::GroupTipsType::Joined, kAnn, {kBo}) << Language::zh
                                   << OptionalText("Bo 加入群聊");
        // Neither the members nor the operator has a name, so there is nobody to write about and
        // no text results.
        QTest::newRow("joined, nobody named")
            << tips(im::GroupTipsType::Joined, kNameless, {kNameless}) << Language::en
            << OptionalText();
        QTest::newRow("invited") << tips(im::GroupTipsType::Invited, kAnn, {kBo}) << Language::en
                                 << OptionalText("Ann invited Bo to the group");
        QTest::newRow("invited ru") << tips(im::GroupTipsType::Invited, kAnn, {kBo}) << Language::ru
                                    << OptionalText("Ann пригласил(а) Bo в группу");
        QTest::newRow("invited without operator")
            << tips(im::GroupTipsType::Invited, kNameless, {kBo}) << Language::en << OptionalText();
        QTest::newRow("invited nobody")
            << tips(im::GroupTipsType::Invited, kAnn, {}) << Language::en << OptionalText();
        // The member list is empty here, so the operator is named, the fallback that joining tips
        // have too.
        QTest::newRow("left ru") << tips(im::GroupTipsType::Left, kAnn, {}) << Language::ru
                                 << OptionalText("Ann покинул(а) группу");
        QTest::newRow("removed zh") << tips(im::GroupTipsType::Removed, kAnn, {kBo}) << Language::zh
                                    << OptionalText("Ann 将 Bo 移出群聊");
        // A named operator is not enough: removing someone needs a name on both sides, just as
        // inviting does.
        QTest::newRow("removed, no names") << tips(im::GroupTipsType::Removed, kAnn, {kNameless})
                                           << Language::en << OptionalText();
        // The first change is of another kind and must be skipped; the search goes on to the
        // second one.
        QTest::newRow("renamed by the second change")
            << tips(im::GroupTipsType::InfoChanged, kAnn, {}, {otherChange, rename}) << Language::en
            << OptionalText("Ann changed the group name to \"Team\"");
        QTest::newRow("renamed zh") << tips(im::GroupTipsType::InfoChanged, kAnn, {}, {rename})
                                    << Language::zh << OptionalText("Ann 将群聊名称修改为「Team」");
        QTest::newRow("renamed ru")
            << tips(im::GroupTipsType::InfoChanged, kAnn, {}, {rename}) << Language::ru
            << OptionalText("Ann изменил(а) название группы на «Team»");
        // The first name change decides even when it is blank. The usable "Team" after it must not
        // be picked up, so there is no text.
        QTest::newRow("renamed to blank")
            << tips(im::GroupTipsType::InfoChanged, kAnn, {}, {{1, QStringLiteral("  ")}, rename})
            << Language::en << OptionalText();
        QTest::newRow("no name change")
            << tips(im::GroupTipsType::InfoChanged, kAnn, {}, {otherChange}) << Language::en
            << OptionalText();
        // Guards against filling the placeholders one after the other. With a pattern like "%1
        // invited %2", chained arg() calls would turn the operator "%2" into a slot for the next
        // name and end in "%1 invited %1".
        QTest::newRow("placeholders in names stay as typed")
            << tips(im::GroupTipsType::Invited, member({}, QStringLiteral("%2"), {}),
                    {member({}, QStringLiteral("%1"), {})})
            << Language::en << OptionalText("%2 invited %1 to the group");
        QTest::newRow("unknown tip type")
            << tips(im::GroupTipsType(5), kAnn, {kBo}) << Language::en << OptionalText();
        QTest::newRow("not a tip")
            << withElement(im::TextElem{QStringLiteral("x")}) << Language::en << OptionalText();
    }

    void groupTips()
    {
        QFETCH(im::MessageRecord, message);
        QFETCH(Language, language);
        QTEST(resolveGroupTipsText(message, AppLocalizations::of(language)), "expected");
    }

    void pinnedSenderNames()
    {
        // The same record is used twice. First the blank nickname makes the sender ID step in;
        // then the nickname is set while the sender stays, which shows that the nickname has
        // priority. Both come back trimmed.
        im::MessageRecord message;
        message.nickName = QStringLiteral("  ");
        message.sender = QStringLiteral(" u1 ");
        QCOMPARE(resolvePinnedMessageSenderName(message), QStringLiteral("u1"));
        message.nickName = QStringLiteral(" Ann ");
        QCOMPARE(resolvePinnedMessageSenderName(message), QStringLiteral("Ann"));

        // The placeholder is matched as a whole word after trimming and without regard to case, so
        // " ME " matches and "meg" does not, though it begins with the same letters.
        QVERIFY(isPlaceholderPinnedSenderName(QStringLiteral(" ME ")));
        QVERIFY(isPlaceholderPinnedSenderName(QStringLiteral("我")));
        QVERIFY(!isPlaceholderPinnedSenderName(QStringLiteral("meg")));
    }

    void legacyPinnedPreview_data()
    {
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("content");

        QTest::newRow("ascii") << " Ann: hi "
                               << "Ann"
                               << "hi";
        QTest::newRow("full width") << "安娜：你好"
                                    << "安娜"
                                    << "你好";
        // A separator with nothing before it does not split the text. The whole preview, colon
        // included, stays as content and the sender is empty.
        QTest::newRow("separator first") << ": hi"
                                         << ""
                                         << ": hi";
        // The ASCII colon is looked for first, wherever it stands. In "A：B: c" the split is
        // therefore at the second separator, giving "A：B" and "c"; taking the leftmost one would
        // give "A" as the sender.
        QTest::newRow("ascii wins over an earlier full width") << "A：B: c"
                                                               << "A：B"
                                                               << "c";
        QTest::newRow("no separator") << "just text"
                                      << ""
                                      << "just text";
        QTest::newRow("blank") << "  "
                               << ""
                               << "";
    }

    void legacyPinnedPreview()
    {
        QFETCH(QString, preview);
        QFETCH(QString, sender);
        QFETCH(QString, content);
        // The struct lists content before sender, the reverse of the columns. The extra
        // parentheses keep the macro from splitting the braces at the comma.
        QCOMPARE(parseLegacyPinnedPreview(preview), (LegacyPinnedPreview{content, sender}));
    }

    void translatable_data()
    {
        QTest::addColumn<im::MessageRecord>("message");
        QTest::addColumn<bool>("translatable");

        // Ordinary text that would be translatable but for the marker in its custom data. The
        // marker is padded with blanks and a newline, so it is found only if the data is trimmed
        // first.
        auto marked = withElement(im::TextElem{QStringLiteral("Group created. Start chatting!")});
        marked.cloudCustomData = u"  " + kGroupCreatedMarker + u'\n';
        QTest::newRow("text") << withElement(im::TextElem{QStringLiteral("hi")}) << true;
        QTest::newRow("blank text") << withElement(im::TextElem{QStringLiteral(" ")}) << false;
        QTest::newRow("group-created marker with blanks") << marked << false;
        QTest::newRow("custom") << customMessage(QStringLiteral("{}")) << false;
    }

    void translatable()
    {
        QFETCH(im::MessageRecord, message);
        QTEST(isTranslatableTextMessage(message), "translatable");
    }

    void dates_data()
    {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<qint64>("timestamp");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("detail");

        // Must stay the same day as the moment fixed in dates(), 2 May 2024 at 00:30; the words
        // for today and yesterday depend on both.
        const QDate today(2024, 5, 2);
        // Sent only 40 minutes before the fixed moment, yet on the day before. Counting elapsed
        // hours instead of calendar days would wrongly call it today.
        QTest::newRow("just past midnight, yesterday late")
            << Language::en << "en-US" << localStamp(today.addDays(-1), QTime(23, 50))
            << "Yesterday"
            << "Yesterday 23:50";
        // The two texts differ for today alone: the separator says "Today 00:10" while the detail
        // gives just the time. For yesterday and older days it is the detail that adds the time.
        QTest::newRow("today") << Language::en << "en-US" << localStamp(today, QTime(0, 10))
                               << "Today 00:10"
                               << "00:10";
        QTest::newRow("today ru") << Language::ru << "ru" << localStamp(today, QTime(0, 10))
                                  << "Сегодня 00:10"
                                  << "00:10";
        QTest::newRow("yesterday zh")
            << Language::zh << "zh" << localStamp(QDate(2024, 5, 1), QTime(8, 5)) << "昨天"
            << "昨天 08:05";
        // From two days back the locale shapes the date, so 3 April is 4/3/2024 for en-US but
        // 03.04.2024 for ru. The time keeps the 24-hour form in both.
        QTest::newRow("older en-US")
            << Language::en << "en-US" << localStamp(QDate(2024, 4, 3), QTime(14, 5)) << "4/3/2024"
            << "4/3/2024 14:05";
        QTest::newRow("older ru") << Language::ru << "ru"
                                  << localStamp(QDate(2024, 4, 3), QTime(14, 5)) << "03.04.2024"
                                  << "03.04.2024 14:05";
        QTest::newRow("older zh") << Language::zh << "zh"
                                  << localStamp(QDate(2023, 12, 31), QTime(9, 0)) << "2023/12/31"
                                  << "2023/12/31 09:00";
        // Zero and negative stamps mean no usable time and give empty texts, not a date in 1970 or
        // before.
        QTest::newRow("no time") << Language::en << "en-US" << qint64(0) << ""
                                 << "";
        QTest::newRow("negative time") << Language::en << "en-US" << qint64(-5) << ""
                                       << "";
        // The largest qint64 as seconds lies outside what QDateTime can hold, so the formatters
        // have to notice the invalid date and return nothing.
        QTest::newRow("beyond any calendar")
            << Language::en << "en-US" << std::numeric_limits<qint64>::max() << ""
            << "";
    }

    void dates()
    {
        QFETCH(Language, language);
        QFETCH(QString, locale);
        QFETCH(qint64, timestamp);
        const QDateTime now(QDate(2024, 5, 2), QTime(0, 30));
        const AppLocalizations& texts = AppLocalizations::of(language);
        QTEST(formatChatDateSeparator(texts, locale, timestamp, now), "separator");
        QTEST(formatChatMessageDetailTime(texts, locale, timestamp, now), "detail");
    }

    void dateSeparators()
    {
        im::MessageRecord first;
        first.timestamp = localStamp(QDate(2024, 5, 1), QTime(23, 59));
        im::MessageRecord sameDay = first;
        // Midnight at the start of the day and 23:59 at its end are almost a whole day apart and
        // still share one separator, while the next midnight, one minute after 23:59, needs a new
        // one.
        sameDay.timestamp = localStamp(QDate(2024, 5, 1), QTime(0, 0));
        im::MessageRecord nextDay = first;
        nextDay.timestamp = localStamp(QDate(2024, 5, 2), QTime(0, 0));
        im::MessageRecord untimed;

        // The second argument is the neighbour to compare with. With none, or with one that has no
        // time, a timed message gets a separator; a message without a time gets none even when it
        // stands alone.
        QVERIFY(shouldShowChatDateSeparator(first, nullptr));
        QVERIFY(shouldShowChatDateSeparator(first, &untimed));
        QVERIFY(!shouldShowChatDateSeparator(sameDay, &first));
        QVERIFY(shouldShowChatDateSeparator(nextDay, &first));
        QVERIFY(!shouldShowChatDateSeparator(untimed, nullptr));
    }

    void codePointCuts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("max");
        QTest::addColumn<QString>("expected");

        // The emoji takes two UTF-16 units, so the text has four units but three code points. A
        // limit of 2 must keep three units; cutting by units would leave half an emoji.
        QTest::newRow("emoji kept whole")
            << QStringLiteral("a😀b") << qsizetype(2) << QStringLiteral("a😀");
        QTest::newRow("cut before the emoji")
            << QStringLiteral("a😀b") << qsizetype(1) << QStringLiteral("a");
        QTest::newRow("shorter text")
            << QStringLiteral("ab") << qsizetype(5) << QStringLiteral("ab");
        // A high surrogate followed by "x" forms no pair. It counts as one code point by itself,
        // and the cut must not swallow the "x" along with it.
        QTest::newRow("lone high surrogate counts as one")
            << QString(QChar(0xD83D)) + u'x' << qsizetype(1) << QString(QChar(0xD83D));
        // A limit below zero gives an empty string and must not reach the string functions as a
        // length.
        QTest::newRow("negative") << QStringLiteral("ab") << qsizetype(-1) << QString();
    }

    void codePointCuts()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, max);
        QTEST(code_point_text::truncate(text, max), "expected");
        QCOMPARE(code_point_text::length(QStringLiteral("a😀b")), qsizetype(3));
    }
};

// Starts the slots under a core application, with no display needed. Since the Q_OBJECT class is
// declared in a .cpp file, the moc output has to be included after it or the program will not
// link.
QTEST_GUILESS_MAIN(ChatMessageTextTest)
#include "tst_chat_message_text.moc"
