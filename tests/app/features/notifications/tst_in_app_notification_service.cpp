// The decision table of message notifications, what a notification says, and where a tap on a
// system notification leads. The collaborators are plain functions the test sets.

#include "core/l10n/app_localizations.h"
#include "core/notifications/notification_tap_dispatcher.h"
#include "features/notifications/in_app_notification_service.h"
#include "features/notifications/message_notification_text.h"
#include "features/notifications/notification_banner_presenter.h"
#include "im/message_record.h"

#include <QQuickItem>
#include <QTest>

// Drives the notification service, its text helpers and the tap dispatcher without a live IM
// connection or a desktop. Builders make message records, collaboratorsOf() turns a World into
// callbacks, and the tests compare the returned decision with what the callbacks left in that
// World. Since the callbacks hold the World by reference, a test can change it between calls, but
// it has to outlive the service. Table tests take their rows from the slot of the same name ending
// in _data. Records travel through those tables as QVariant, which is why the type is declared to
// the meta-type system here.
Q_DECLARE_METATYPE(im::MessageRecord)

using Decision = InAppNotificationService::Decision;

namespace {

// A group message carries both ids, and its sender is fixed to carol whatever userId says; a
// one-to-one message uses userId as its sender.
im::MessageRecord textMessage(const QString& userId, const QString& groupId = {})
{
    im::MessageRecord message;
    message.userID = userId;
    message.groupID = groupId;
    message.sender = groupId.isEmpty() ? userId : QStringLiteral("carol");
    message.nickName = QStringLiteral("Carol");
    message.setElement(im::TextElem{QStringLiteral("hello")});
    return message;
}

// Starts from a text message so that ids and names are filled in, then replaces the element. With
// sentByService left false the record counts as posted by a user, which changes how the same data
// is previewed.
im::MessageRecord customMessage(const QString& data, const QString& desc = {},
                                bool sentByService = false)
{
    im::MessageRecord message = textMessage(QStringLiteral("carol"));
    message.setElement(im::CustomElem{data, desc, {}});
    message.sentByService = sentByService;
    return message;
}

// The backend's notice as the IM service delivers it: marked as the service's.
im::MessageRecord serviceMessage(const QString& data, const QString& desc = {})
{
    return customMessage(data, desc, true);
}

// The world the service sees, as the test sets it.
struct World {
    bool windowActive = true;
    bool onMessagesList = false;
    // Unset means no chat is open; it is not the same as an empty id.
    std::optional<QString> openConversation;
    // The only conversation a lookup can find. Unset, every lookup comes back empty.
    std::optional<im::ConversationRecord> conversation;
    // The answer the friend request handler gives to any message.
    bool friendSignal = false;
    QString self = QStringLiteral("bob");

    // Counts only the messages the handler accepted, not every time it was asked.
    int friendSignals = 0;
    int reveals = 0;
    QList<ChatTarget> opened;
    // Actions put off until the next frame. Nothing runs them until the test does so itself.
    QList<std::function<void()>> frames;
};

// The returned callbacks keep a reference to world, so it must live as long as any service built
// from them. banners and dispatcher are passed on as they are and may be null, as in taps().
InAppNotificationCollaborators collaboratorsOf(World& world, NotificationBannerPresenter* banners,
                                               NotificationTapDispatcher* dispatcher)
{
    InAppNotificationCollaborators c;
    c.sdk = [] { return nullptr; };
    c.selfUserId = [&world] { return world.self; };
    c.currentConversationId = [&world] { return world.openConversation; };
    c.isOnMessagesList = [&world] { return world.onMessagesList; };
    c.handleFriendRequestSignal = [&world](const im::MessageRecord&) {
        if (world.friendSignal) {
            ++world.friendSignals;
        }
        return world.friendSignal;
    };
    c.isWindowActive = [&world] { return world.windowActive; };
    c.revealWindow = [&world] { ++world.reveals; };
    // The return type is spelled out because the two returns have different types, which a lambda
    // cannot deduce. Comparing ids matters as well: a service asking for the wrong conversation
    // finds nothing, and the muted rows would then fail.
    c.findConversation = [&world](const QString& id) -> std::optional<im::ConversationRecord> {
        if (world.conversation && world.conversation->conversationID == id) {
            return world.conversation;
        }
        return std::nullopt;
    };
    c.openChat = [&world](const ChatTarget& target) { world.opened.append(target); };
    c.afterNextFrame = [&world](std::function<void()> action) { world.frames.append(action); };
    // Russian is the interface language here, so a localized text is easy to tell from the fixed
    // Chinese labels.
    c.texts = [] { return &AppLocalizations::of(AppLocalizations::Language::ru); };
    c.hasRootNavigator = [] { return true; };
    c.banners = banners;
    c.tapDispatcher = dispatcher;
    return c;
}

// In the decision table recvOpt 2 stands for a muted conversation and 0 for one that is not.
im::ConversationRecord row(const QString& id, int recvOpt)
{
    im::ConversationRecord record;
    record.conversationID = id;
    record.recvOpt = recvOpt;
    return record;
}

} // namespace

// Qt Test runs the private slots in the order declared here; a slot ending in _data is not a test
// itself but fills the table for its partner.
class TestInAppNotificationService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decisions_data();
    void decisions();
    void bannerAndSystemNotificationNeedTheirViews();
    void previews_data();
    void previews();
    void senderNames_data();
    void senderNames();
    void logPreviewIsCut();
    void taps_data();
    void taps();
    void dispatcherRoutesByPayload();
};

// The rows also pin the order of the checks: several messages meet more than one condition, and
// the expected decision shows which one wins.
void TestInAppNotificationService::decisions_data()
{
    QTest::addColumn<im::MessageRecord>("message");
    QTest::addColumn<bool>("friendSignal");
    QTest::addColumn<int>("recvOpt"); // -1: the conversation is not in the list
    QTest::addColumn<bool>("windowActive");
    // An empty string stands for no open chat; decisions() then leaves the optional unset.
    QTest::addColumn<QString>("openConversation");
    QTest::addColumn<bool>("onMessagesList");
    QTest::addColumn<Decision>("decision");

    const auto c2c = textMessage(QStringLiteral("carol"));
    auto own = c2c;
    own.isSelf = true;
    const auto group = textMessage(QStringLiteral("carol"), QStringLiteral("grp1"));
    auto mentionsMe = group;
    mentionsMe.groupAtUserList = {QStringLiteral("bob")};
    auto mentionsAll = group;
    // The marker for everyone sits in the same list as ordinary user ids.
    mentionsAll.groupAtUserList = {QString::fromLatin1(im::kMentionAll)};
    auto mentionsOther = group;
    mentionsOther.groupAtUserList = {QStringLiteral("dave")};
    // Has neither a user id nor a group id, so no conversation id can be formed from it.
    im::MessageRecord nowhere;

    // The message is also the user's own, so this fails if the own-message check runs before the
    // friend signal check.
    QTest::newRow("friend signal, even own")
        << own << true << -1 << false << "" << false << Decision::FriendRequestSignal;
    QTest::newRow("own message") << own << false << -1 << false << "" << false
                                 << Decision::OwnMessage;
    QTest::newRow("no conversation id")
        << nowhere << false << -1 << false << "" << false << Decision::NoConversation;
    // An inactive window would otherwise lead to a system notification, so muting has to be
    // decided before the window state is looked at.
    QTest::newRow("muted one-to-one, window inactive")
        << c2c << false << 2 << false << "" << false << Decision::MutedChat;
    QTest::newRow("muted group, not mentioned")
        << group << false << 2 << true << "" << false << Decision::MutedGroupNotMentioned;
    // A mention list that merely isn't empty must not break through the mute; it has to name this
    // user or everyone.
    QTest::newRow("muted group, someone else mentioned")
        << mentionsOther << false << 2 << true << "" << false << Decision::MutedGroupNotMentioned;
    QTest::newRow("muted group mentioning everyone")
        << mentionsAll << false << 2 << true << "" << false << Decision::Banner;
    // The mention matches because World's own user id defaults to bob.
    QTest::newRow("muted group mentioning me, window inactive")
        << mentionsMe << false << 2 << false << "" << false << Decision::SystemNotification;
    QTest::newRow("not in the list counts as not muted")
        << c2c << false << -1 << true << "" << false << Decision::Banner;
    QTest::newRow("window active, same chat open")
        << c2c << false << 0 << true << "c2c_carol" << false << Decision::ChatInFront;
    // An open chat silences its messages only while the window is active.
    QTest::newRow("window inactive, same chat open")
        << c2c << false << 0 << false << "c2c_carol" << false << Decision::SystemNotification;
    QTest::newRow("window active, conversation list in front")
        << c2c << false << 0 << true << "" << true << Decision::ListInFront;
    QTest::newRow("window active, another branch")
        << c2c << false << 0 << true << "" << false << Decision::Banner;
    // The group message also has user id carol. Were its conversation formed from that id, it
    // would match the open c2c_carol and give ChatInFront instead.
    QTest::newRow("window active, another chat open")
        << group << false << 0 << true << "c2c_carol" << false << Decision::Banner;
}

void TestInAppNotificationService::decisions()
{
    QFETCH(im::MessageRecord, message);
    QFETCH(bool, friendSignal);
    QFETCH(int, recvOpt);
    QFETCH(bool, windowActive);
    QFETCH(QString, openConversation);
    QFETCH(bool, onMessagesList);
    QFETCH(Decision, decision);

    World world;
    world.friendSignal = friendSignal;
    world.windowActive = windowActive;
    world.onMessagesList = onMessagesList;
    if (!openConversation.isEmpty()) {
        world.openConversation = openConversation;
    }
    if (recvOpt >= 0) {
        // The id is derived from the message itself, so the lookup by id succeeds for one-to-one
        // and group rows alike.
        world.conversation =
            row(message_notification_text::conversationId(message).value_or(""), recvOpt);
    }
    NotificationBannerPresenter banners(nullptr);
    QQuickItem overlay;
    // Without an overlay the decision would still be Banner, but no row would be added and the
    // count below would fail.
    banners.attachOverlay(&overlay);
    InAppNotificationService service(collaboratorsOf(world, &banners, nullptr));

    QCOMPARE(service.handleNewMessage(message), decision);
    // Exactly one accepted signal for that decision: handling the message twice would fail as
    // well.
    QCOMPARE(world.friendSignals, decision == Decision::FriendRequestSignal ? 1 : 0);
    QCOMPARE(banners.rowCount(), decision == Decision::Banner ? 1 : 0);
}

// The decision depends on the message and the app state alone; whether a banner really appears
// also depends on the navigator and the overlay, which are supplied here one after the other.
void TestInAppNotificationService::bannerAndSystemNotificationNeedTheirViews()
{
    World world;
    NotificationBannerPresenter banners(nullptr);
    auto collaborators = collaboratorsOf(world, &banners, nullptr);
    bool navigator = false;
    // Replaces the fixed answer with a local flag the test can flip after the service has been
    // built.
    collaborators.hasRootNavigator = [&navigator] { return navigator; };
    InAppNotificationService service(collaborators);
    const auto message = textMessage(QStringLiteral("carol"));

    QCOMPARE(service.handleNewMessage(message), Decision::Banner);
    navigator = true;
    // The navigator is there now but the overlay is still missing, so the banner is dropped again.
    QCOMPARE(service.handleNewMessage(message), Decision::Banner);
    QCOMPARE(banners.rowCount(), 0);

    QQuickItem overlay;
    banners.attachOverlay(&overlay);
    service.handleNewMessage(message);
    // One row, not three: the two earlier messages were dropped rather than kept until an overlay
    // arrived.
    QCOMPARE(banners.rowCount(), 1);
    // The banner id is read from the model, so the test doesn't depend on how ids are numbered.
    banners.tap(banners.data(banners.index(0), NotificationBannerPresenter::BannerIdRole).toInt());
    QCOMPARE(world.opened.size(), 1);
    QCOMPARE(world.opened.first().conversationId(), QStringLiteral("c2c_carol"));
    QCOMPARE(world.opened.first().title, QStringLiteral("Carol"));

    // Without an initialised facility a system notification is only a warning.
    world.windowActive = false;
    QCOMPARE(service.handleNewMessage(message), Decision::SystemNotification);
    // The failed attempt used up no notification id.
    QCOMPARE(service.nextNotificationId(), 0);
}

void TestInAppNotificationService::previews_data()
{
    QTest::addColumn<im::MessageRecord>("message");
    QTest::addColumn<bool>("withLanguage");
    QTest::addColumn<QString>("preview");

    auto emptyText = textMessage(QStringLiteral("carol"));
    emptyText.setElement(im::TextElem{QString()});
    // The spaces around the object are deliberate: the data must still be recognised as JSON with
    // whitespace at both ends.
    const QString accepted = QStringLiteral(R"( {"biz":"varmesh.friend_accepted"} )");
    auto image = textMessage(QStringLiteral("carol"));
    image.setElement(im::ImageElem{});
    auto video = image;
    video.setElement(im::VideoElem{});
    auto sound = image;
    sound.setElement(im::SoundElem{});
    auto location = image;
    location.setElement(im::LocationElem{});
    auto merged = image;
    merged.setElement(im::MergerElem{});

    QTest::newRow("text, whole") << textMessage(QStringLiteral("carol")) << true << "hello";
    QTest::newRow("empty text") << emptyText << true << "";
    QTest::newRow("friend accepted, in the interface language")
        << serviceMessage(accepted, QStringLiteral("desc")) << true
        << "Теперь вы друзья, можно начинать общение";
    // Without texts the preview falls back to the record's own description, and in the next row,
    // where that is empty too, to the general message label.
    QTest::newRow("friend accepted, no language: description")
        << serviceMessage(accepted, QStringLiteral("desc")) << false << "desc";
    QTest::newRow("friend accepted, no language, no description")
        << serviceMessage(accepted) << false << "[消息]";
    // The biz value is right, but a request_id that is a number makes the notice unacceptable, so
    // it is treated like any other custom message.
    QTest::newRow("friend accepted with a numeric request id is a file")
        << serviceMessage(R"({"biz":"varmesh.friend_accepted","request_id":5})") << true
        << "[文件]";
    // Same data as the accepted notice, without the service mark: a user can't produce the
    // friendship text by sending it.
    QTest::newRow("friend accepted posted by a user is a file")
        << customMessage(accepted, QStringLiteral("desc")) << true << "[文件]";
    QTest::newRow("contact card") << customMessage(R"({"biz":"varmesh.contact_card"})") << true
                                  << "[文件]";
    QTest::newRow("custom data not JSON") << customMessage("{oops") << true << "[文件]";
    QTest::newRow("image") << image << true << "[图片]";
    QTest::newRow("video") << video << true << "[视频]";
    QTest::newRow("voice") << sound << true << "[语音]";
    QTest::newRow("location") << location << true << "[消息]";
    QTest::newRow("merged forward") << merged << true << "[消息]";
}

void TestInAppNotificationService::previews()
{
    QFETCH(im::MessageRecord, message);
    QFETCH(bool, withLanguage);
    QFETCH(QString, preview);
    const AppLocalizations* texts =
        withLanguage ? &AppLocalizations::of(AppLocalizations::Language::ru) : nullptr;
    QCOMPARE(message_notification_text::preview(message, texts), preview);
}

// Each row empties one more of the preferred fields, so the expected name moves down the order
// remark, nickname, name card, sender, user id, fixed label.
void TestInAppNotificationService::senderNames_data()
{
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("nickName");
    QTest::addColumn<QString>("nameCard");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("name");

    QTest::newRow("remark first") << "Ca"
                                  << "Carol"
                                  << "C."
                                  << "carol"
                                  << "carol"
                                  << "Ca";
    QTest::newRow("nickname") << ""
                              << "Carol"
                              << "C."
                              << "carol"
                              << "carol"
                              << "Carol";
    QTest::newRow("name card") << ""
                               << ""
                               << "C."
                               << "carol"
                               << "carol"
                               << "C.";
    // Sender and user id differ here, which shows that the sender is preferred.
    QTest::newRow("sender id") << ""
                               << ""
                               << ""
                               << "u77"
                               << "carol"
                               << "u77";
    QTest::newRow("user id") << ""
                             << ""
                             << ""
                             << ""
                             << "carol"
                             << "carol";
    QTest::newRow("none at all") << ""
                                 << ""
                                 << ""
                                 << "" << QString() << "未知用户";
}

void TestInAppNotificationService::senderNames()
{
    QFETCH(QString, remark);
    QFETCH(QString, nickName);
    QFETCH(QString, nameCard);
    QFETCH(QString, sender);
    QFETCH(QString, userId);
    QFETCH(QString, name);
    // Built from scratch because textMessage() would preset a nickname.
    im::MessageRecord message;
    message.friendRemark = remark;
    message.nickName = nickName;
    message.nameCard = nameCard;
    message.sender = sender;
    message.userID = userId;
    QCOMPARE(message_notification_text::senderName(message), name);
}

// The limit counts characters, not bytes: twenty Chinese characters stay whole, although they take
// 60 bytes in UTF-8. With a twenty-first, the first twenty are kept and three dots added.
void TestInAppNotificationService::logPreviewIsCut()
{
    const QString twenty = QStringLiteral("一二三四五六七八九十一二三四五六七八九十");
    QCOMPARE(message_notification_text::logPreview(twenty), twenty);
    QCOMPARE(message_notification_text::logPreview(twenty + QStringLiteral("!")),
             twenty + QStringLiteral("..."));
}

void TestInAppNotificationService::taps_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("reveals");
    QTest::addColumn<QString>("opened"); // conversation id, empty for none

    // Only the first underscore separates kind from id, so the id here is user_42.
    QTest::newRow("one-to-one, id with underscore") << "c2c_user_42" << 1 << "c2c_user_42";
    QTest::newRow("group") << "group_grp1" << 1 << "group_grp1";
    // A payload that names no chat still brings the window forward; only an empty one does nothing
    // at all.
    QTest::newRow("unknown kind") << "friend_requests" << 1 << "";
    QTest::newRow("no separator") << "c2c" << 1 << "";
    QTest::newRow("empty") << "" << 0 << "";
}

void TestInAppNotificationService::taps()
{
    QFETCH(QString, payload);
    QFETCH(int, reveals);
    QFETCH(QString, opened);

    World world;
    InAppNotificationService service(collaboratorsOf(world, nullptr, nullptr));
    service.onNotificationTapped(payload);
    QCOMPARE(world.reveals, reveals);
    // The chat opens only after the next frame.
    QVERIFY(world.opened.isEmpty());
    // Plays the part of the next frame. std::as_const keeps the loop from detaching the list.
    for (const auto& frame : std::as_const(world.frames)) {
        frame();
    }
    QCOMPARE(world.opened.isEmpty() ? QString() : world.opened.first().conversationId(), opened);
    if (!opened.isEmpty()) {
        // The payload carries an id and no name, so the chat is opened without a title.
        QVERIFY(world.opened.first().title.isEmpty());
    }
}

void TestInAppNotificationService::dispatcherRoutesByPayload()
{
    // With no notification facility initialize() reports false, yet the handlers must be
    // registered all the same, as the dispatches below show.
    NotificationTapDispatcher dispatcher(nullptr);
    QStringList chats;
    QStringList requests;
    // Declared outside the inner block so that it outlives requestOwner.
    QObject chatOwner;
    {
        QObject requestOwner;
        // Waits for the coroutine to finish and hands back its result, so the steps below run in
        // order.
        const auto noFacility = [](QCoro::Task<bool> task) { return QCoro::waitFor(task); };
        QVERIFY(!noFacility(dispatcher.initialize({"c2c_", "group_"}, &chatOwner,
                                                  [&](const QString& p) { chats.append(p); })));
        // A second registration adds to the first instead of replacing it; the chat payloads
        // dispatched afterwards still arrive.
        QVERIFY(!noFacility(dispatcher.initialize({"friend_requests"}, &requestOwner,
                                                  [&](const QString& p) { requests.append(p); })));
        dispatcher.dispatch(QStringLiteral("friend_requests"));
        // Contains the other handler's prefix, but not at the start, so it belongs to the chats.
        dispatcher.dispatch(QStringLiteral("c2c_friend_requests"));
        dispatcher.dispatch(QStringLiteral("group_g"));
        // Matches no registered prefix and must reach neither list.
        dispatcher.dispatch(QStringLiteral("other_x"));
    }
    // A handler whose owner is gone gets nothing.
    dispatcher.dispatch(QStringLiteral("friend_requests"));
    QCOMPARE(chats, QStringList({"c2c_friend_requests", "group_g"}));
    // The payload was dispatched twice but is listed once, since the second came after
    // requestOwner was destroyed.
    QCOMPARE(requests, QStringList({"friend_requests"}));
}

// Supplies main() and the application object. The moc file is included below because the Q_OBJECT
// class is defined in this source file rather than in a header.
QTEST_MAIN(TestInAppNotificationService)
#include "tst_in_app_notification_service.moc"
