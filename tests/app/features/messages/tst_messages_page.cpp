// The messages page, its header, the conversation tile and its action menu, loaded offscreen
// with the real session, IM connection and conversation list against the local server and the
// in-memory fake IM SDK.

#include "app/core/network/api_base_url.h"
#include "app/core/network/fake_package_info.h"
#include "app/features/im/accepting_push_service.h"
#include "conversation_test_app.h"
#include "core/config/package_info_provider.h"
#include "core/l10n/app_locales.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/contacts/models/contact.h"
#include "features/contacts/models/user_profile_args.h"
#include "features/contacts/providers/contacts_notifier.h"
#include "features/conversation/utils/display_clock.h"
#include "features/im/data/im_sdk_providers.h"
#include "features/im/data/push_service_provider.h"
#include "features/im/models/im_connection_state.h"
#include "features/im/providers/im_connection_notifier.h"
#include "features/messages/models/conversation_list_state.h"
#include "features/messages/models/messages_connection_status.h"
#include "features/messages/presentation/models/conversation_rows_model.h"
#include "features/messages/presentation/pages/messages_page_state.h"
#include "features/messages/presentation/widgets/conversation_list_action.h"
#include "features/messages/presentation/widgets/conversation_list_action_menu_state.h"
#include "features/messages/presentation/widgets/menu_placement.h"
#include "features/messages/providers/conversation_display_names_notifier.h"
#include "features/messages/providers/conversation_list_notifier.h"
#include "features/messages/providers/conversation_peer_profiles_notifier.h"
#include "features/messages/utils/count_badge_text.h"
#include "features/privacy/data/notification_permission_prefs.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"
#include "im/fake_im_sdk.h"
#include "localserver/testing/test_server.h"
#include "manual_display_clock.h"
#include "shared/widgets/app_toast.h"
#include "support/qml_host.h"
#include "support/wait_for_task.h"
#include "support/wheel_turn.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPointer>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Upper bound in milliseconds for waits on the server or the IM connection. The polling macros
// return as soon as their condition holds, so the large value costs time only when a test fails.
constexpr int kWait = 20000;
// This user's contacts hold a remark for kAnnaId, so the tests about remarks sign in with this
// number. The other account has a friend request pending, which brings up the system row.
const QString kWangPhone = QStringLiteral("+8613800138001");
const QString kAnnaPhone = QStringLiteral("+79161234567");
const QString kAnnaId = QStringLiteral("u1000002");
const QUrl kMessagesPage(QStringLiteral("qrc:/Varmesh/Messages/MessagesPage.qml"));

// The result always carries an element and the Sent status. A test that needs another status, such
// as Recalled, overwrites it afterwards and leaves the text in place.
im::MessageRecord textMessage(const QString& text)
{
    im::MessageRecord message;
    message.status = im::MessageStatus::Sent;
    message.setElement(im::TextElem{text});
    return message;
}

// Builds a message whose content matters only by its kind: the elements stay default-constructed,
// because the tile is expected to show a fixed label such as [Image] and nothing from the element.
// Types without a case of their own pass through the default branch, which hands over just the
// type.
im::MessageRecord kindMessage(im::ElemType type)
{
    im::MessageRecord message;
    message.status = im::MessageStatus::Sent;
    switch (type) {
    case im::ElemType::Image:
        message.setElement(im::ImageElem{});
        break;
    case im::ElemType::Sound:
        message.setElement(im::SoundElem{});
        break;
    case im::ElemType::Video:
        message.setElement(im::VideoElem{});
        break;
    case im::ElemType::Location:
        message.setElement(im::LocationElem{});
        break;
    case im::ElemType::Face:
        message.setElement(im::FaceElem{});
        break;
    default:
        message.setLabelOnlyElement(type);
        break;
    }
    return message;
}

// showName is set to the bare user id, so a tile that shows a real name must have got it from the
// contacts or the peer profile and not from this record. A larger activeTime sorts higher in the
// list. lastMessage is always filled, which lets callers write through it without a check; pin,
// mute and draft fields keep their defaults until a caller sets them.
im::ConversationRecord c2cRow(const QString& userId, qint64 activeTime, int unread = 0)
{
    im::ConversationRecord row;
    row.conversationID = im::c2cConversationId(userId);
    row.type = im::ConversationType::C2c;
    row.userID = userId;
    row.showName = userId;
    row.activeTime = activeTime;
    row.unreadCount = unread;
    row.lastMessage = textMessage(QStringLiteral("hello"));
    return row;
}

// An empty name is allowed: the tile then falls back to the group id, as the "group title" row of
// the title-change test expects with g5.
im::ConversationRecord groupRow(const QString& groupId, const QString& name, qint64 activeTime)
{
    im::ConversationRecord row;
    row.conversationID = im::groupConversationId(groupId);
    row.type = im::ConversationType::Group;
    row.groupID = groupId;
    row.groupType = QStringLiteral("Work");
    row.showName = name;
    row.activeTime = activeTime;
    row.lastMessage = textMessage(QStringLiteral("hi all"));
    return row;
}

// Makes a connected state by hand, with no login behind it, for the table that tests the status
// function alone. The signature values only fill the fields.
ImConnectionState connected()
{
    ImUserSig sig;
    sig.sdkAppId = 1;
    sig.userId = kAnnaId;
    sig.userSig = QStringLiteral("sig");
    return ImConnectionState::connected(sig);
}

ConversationListState listState(ConversationListStatus status, bool syncing)
{
    ConversationListState state;
    state.status = status;
    state.isSyncing = syncing;
    return state;
}

} // namespace

// QTest::addColumn refuses a type that has not been declared to the meta-type system, and both
// tile tables carry whole conversation records. The macro has to stand at global scope, outside
// the unnamed namespace above.
Q_DECLARE_METATYPE(im::ConversationRecord)

class TestMessagesPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this before each test function and again before each data row, so no row sees
    // another's server, SDK or preferences. The warning filter also lasts for just one run and is
    // therefore set here. All overrides go into the container before any page is loaded, and a
    // test that needs more of them adds them before it opens the page.
    void init()
    {
        // A binding that loops is a fault of the page even when the result looks right.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Binding loop")));
        // The server comes first because both the API base URL and the IM service URL below are
        // derived from the address it ends up listening on.
        m_server = std::make_unique<localserver::TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        m_sdk = std::make_unique<im::FakeImSdk>();
        m_host = std::make_unique<QmlHost>(QSize(420, 640));
        useApiBaseUrl(m_server->baseUrl().toString());
        ProviderContainer& container = m_host->container();
        container.overrideWithValue(packageInfoProvider, static_cast<PackageInfo*>(&m_packageInfo));
        // Filled in before its address goes into the container. The container receives a pointer,
        // so the options live in a member and not in a local of this function.
        m_imOptions.serviceUrl = imServiceUrlFor(m_server->baseUrl());
        container.overrideWithValue(imInitOptionsProvider, &m_imOptions);
        container.overrideWithValue(imSdkProvider, static_cast<im::ImSdk*>(m_sdk.get()));
        // Storing an answer in advance keeps the notification prompt from opening over the page
        // and taking the clicks of the other tests. notificationPromptOnEntry resets this to see
        // the prompt.
        NotificationPermissionPrefs(m_host->preferences()).recordDeclined();
    }

    void cleanup()
    {
        // The order matters. m_page points into what the host loaded, so it is cleared first. The
        // host goes next, because its container holds plain pointers to the push service and the
        // SDK, which must still exist while it shuts down. The server is stopped last.
        m_page = nullptr;
        m_host.reset();
        m_push.reset();
        m_sdk.reset();
        m_server.reset();
    }

    // The table fixes the precedence: the connection is judged before the list. A failed or
    // dropped connection is an error even with a ready list, and the list's loading or syncing
    // shows up only once the connection stands.
    void connectionStatus_data()
    {
        QTest::addColumn<ImConnectionState>("connection");
        QTest::addColumn<ConversationListState>("list");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("progress");
        QTest::addColumn<bool>("error");

        // The rows about a missing connection use this finished list, so whatever they report can
        // only come from the connection.
        const auto ready = listState(ConversationListStatus::ready, false);
        QTest::newRow("failed") << ImConnectionState::failed(QStringLiteral("errorNetwork"))
                                << ready << "Connection failed" << false << true;
        QTest::newRow("dropped (kicked offline)")
            << ImConnectionState::disconnected() << ready << "Disconnected" << false << true;
        QTest::newRow("connecting")
            << ImConnectionState::connecting() << ready << "" << true << false;
        QTest::newRow("connected, loading")
            << connected() << listState(ConversationListStatus::loading, false) << "" << true
            << false;
        // A list that is already ready but still syncing counts as progress, just like the first
        // load.
        QTest::newRow("connected, syncing")
            << connected() << listState(ConversationListStatus::ready, true) << "" << true << false;
        QTest::newRow("connected, ready") << connected() << ready << "" << false << false;
        // A list error leaves the header blank: no label, no spinner and no error mark, the same
        // result as for a connected and ready list.
        QTest::newRow("connected, list error")
            << connected() << listState(ConversationListStatus::error, false) << "" << false
            << false;
    }

    // Calls the status function directly, with no page. The English texts are passed in
    // explicitly, so the expected labels do not depend on the language of the machine.
    void connectionStatus()
    {
        QFETCH(ImConnectionState, connection);
        QFETCH(ConversationListState, list);
        QFETCH(QString, label);
        QFETCH(bool, progress);
        QFETCH(bool, error);
        const MessagesConnectionStatus status = resolveMessagesConnectionStatus(
            connection, lookupAppLocalizations(AppLocales::english()), list);
        QCOMPARE(status.label, label);
        QCOMPARE(status.showProgress, progress);
        QCOMPARE(status.isError, error);
    }

    // The limit lies between 99 and 100: 99 is still written out, while 100 and 120 both become
    // "99+".
    void countBadge_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << "1";
        QTest::newRow("99") << 99 << "99";
        QTest::newRow("100") << 100 << "99+";
        QTest::newRow("120") << 120 << "99+";
    }

    void countBadge()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(countBadgeText(count), text);
    }

    // Each of the three flags picks one entry out of a pair: pin or unpin, mute or unmute, mark
    // read or mark unread. The menu thus always has three entries in that order, and the tests
    // that click menuItem0 rely on the first being the pin entry.
    void menuEntries_data()
    {
        QTest::addColumn<bool>("hasUnread");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QList<int>>("actions");
        using A = ConversationListAction;
        // The menu hands its actions over as plain integers inside variant maps, so the expected
        // enum values are converted to the same form before comparing.
        const auto ids = [](std::initializer_list<A> list) {
            QList<int> result;
            for (A action : list) {
                result.append(static_cast<int>(action));
            }
            return result;
        };
        QTest::newRow("plain read")
            << false << false << false
            << QStringList{"conversationPin", "conversationMute", "conversationMarkUnread"}
            << ids({A::pin, A::mute, A::markUnread});
        QTest::newRow("unread") << true << false << false
                                << QStringList{"conversationPin", "conversationMute",
                                               "conversationMarkRead"}
                                << ids({A::pin, A::mute, A::markRead});
        QTest::newRow("muted") << false << true << false
                               << QStringList{"conversationPin", "conversationUnmute",
                                              "conversationMarkUnread"}
                               << ids({A::pin, A::unmute, A::markUnread});
        QTest::newRow("pinned, muted, unread")
            << true << true << true
            << QStringList{"conversationUnpin", "conversationUnmute", "conversationMarkRead"}
            << ids({A::unpin, A::unmute, A::markRead});
    }

    // Works on the menu's state object alone, without QML. The flags are set by property name, and
    // Qt accepts an undeclared name as a dynamic property without any compile error, so after a
    // rename it is the comparison of the entries that shows the flag no longer arrives.
    void menuEntries()
    {
        QFETCH(bool, hasUnread);
        QFETCH(bool, muted);
        QFETCH(bool, pinned);
        QFETCH(QStringList, keys);
        QFETCH(QList<int>, actions);
        ConversationListActionMenuState menu;
        menu.setProperty("hasUnread", hasUnread);
        menu.setProperty("muted", muted);
        menu.setProperty("pinned", pinned);
        QStringList shownKeys;
        QList<int> shownActions;
        for (const QVariant& item : menu.items()) {
            shownKeys.append(item.toMap().value(QStringLiteral("textKey")).toString());
            shownActions.append(item.toMap().value(QStringLiteral("action")).toInt());
        }
        QCOMPARE(shownKeys, keys);
        QCOMPARE(shownActions, actions);
    }

    // The expected points follow from the sizes passed in menuPlacement: a menu of 220 by 144 in a
    // window of 800 by 600, with 8 px kept between menu and tile and between menu and window edge.
    // Changing a size there means working out these rows again.
    void menuPlacement_data()
    {
        QTest::addColumn<QRectF>("anchor");
        QTest::addColumn<QPointF>("expected");
        const QSizeF window(800, 600);
        Q_UNUSED(window);
        // The tile ends at 100 + 64 = 164, so the menu starts at 172 and ends at 316, well inside
        // the window. Its left edge lines up with the tile's.
        QTest::newRow("below the tile") << QRectF(100, 100, 300, 64) << QPointF(100, 172);
        // Below the tile the menu would start at 572 and end at 716, past the height of 600. It
        // opens above instead, at 500 - 8 - 144 = 348.
        QTest::newRow("tile at the bottom opens above")
            << QRectF(100, 500, 300, 64) << QPointF(100, 500 - 8 - 144);
        // Starting at 700 the menu would reach 920, so it is pushed left to 800 - 220 - 8 = 572.
        // The vertical rule is unaffected.
        QTest::newRow("near the right edge moves left")
            << QRectF(700, 100, 90, 64) << QPointF(800 - 220 - 8, 172);
        // The tile spans -30 to 590. Below it the menu would end at 742, and above it the menu
        // would start at -182, so neither side fits and the top margin of 8 wins. The left edge at
        // 0 is moved in to 8 as well.
        QTest::newRow("never above the top") << QRectF(0, -30, 800, 620) << QPointF(8, 8);
    }

    void menuPlacement()
    {
        QFETCH(QRectF, anchor);
        QFETCH(QPointF, expected);
        QCOMPARE(resolveMenuPlacement(anchor, {220, 144}, {}, {800, 600}), expected);
    }

    // Each row changes one thing about a plain chat and lists every mark of the tile, so a mark
    // that appears where it should not fails the row too. An empty badge string means that the
    // badge is hidden.
    void tileShowsTheConversation_data()
    {
        QTest::addColumn<im::ConversationRecord>("record");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<bool>("muteMark");
        QTest::addColumn<bool>("dot");
        QTest::addColumn<bool>("pinMark");
        QTest::addColumn<bool>("groupLabel");
        QTest::addColumn<bool>("draftColour");

        auto text = c2cRow(QStringLiteral("u7"), 10, 3);
        QTest::newRow("text, 3 unread") << text << "hello"
                                        << "3" << false << false << false << false << false;
        // The label serves twice, as the name of the row and as the preview the tile must show.
        const std::pair<im::ElemType, const char*> kinds[] = {
            {im::ElemType::Image, "[Image]"},  {im::ElemType::Sound, "[Voice]"},
            {im::ElemType::Video, "[Video]"},  {im::ElemType::Location, "[Location]"},
            {im::ElemType::Face, "[Sticker]"},
        };
        for (const auto& [type, label] : kinds) {
            auto row = c2cRow(QStringLiteral("u7"), 10);
            row.lastMessage = kindMessage(type);
            QTest::newRow(label) << row << label << "" << false << false << false << false << false;
        }
        // The record still holds its "hello" element, so this row shows that the recalled status
        // takes precedence over the content.
        auto recalled = c2cRow(QStringLiteral("u7"), 10);
        recalled.lastMessage->status = im::MessageStatus::Recalled;
        recalled.lastMessage->isSelf = false;
        QTest::newRow("recalled by the peer") << recalled << "A message was recalled"
                                              << "" << false << false << false << false << false;
        auto many = c2cRow(QStringLiteral("u7"), 10, 120);
        QTest::newRow("120 unread") << many << "hello"
                                    << "99+" << false << false << false << false << false;
        auto ninetyNine = c2cRow(QStringLiteral("u7"), 10, 99);
        QTest::newRow("99 unread") << ninetyNine << "hello"
                                   << "99" << false << false << false << false << false;
        // A recvOpt of 2 is treated as muted. A muted chat with unread messages gives up its
        // number and shows a dot on the avatar instead.
        auto mutedUnread = c2cRow(QStringLiteral("u7"), 10, 3);
        mutedUnread.recvOpt = 2;
        QTest::newRow("muted with unread") << mutedUnread << "hello"
                                           << "" << true << true << false << false << false;
        // Muting alone does not bring up the dot; it needs unread messages as well.
        auto mutedRead = c2cRow(QStringLiteral("u7"), 10);
        mutedRead.recvOpt = 2;
        QTest::newRow("muted, read") << mutedRead << "hello"
                                     << "" << true << false << false << false << false;
        auto pinned = c2cRow(QStringLiteral("u7"), 10);
        pinned.isPinned = true;
        QTest::newRow("pinned") << pinned << "hello"
                                << "" << false << false << true << false << false;
        // The draft replaces the last message in the preview and is the one case in this table
        // with the draft colour. Its edit time of 20 is later than the chat's activity at 10.
        auto draft = c2cRow(QStringLiteral("u7"), 10);
        draft.draftText = QStringLiteral("see you");
        draft.draftEditTime = 20;
        QTest::newRow("draft") << draft << "[Draft] see you"
                               << "" << false << false << false << false << true;
        QTest::newRow("group") << groupRow(QStringLiteral("g7"), QStringLiteral("Team"), 10)
                               << "hi all"
                               << "" << false << false << false << true << false;
    }

    // The record is seeded before openPage signs in, so the first fetch of the list already
    // contains it, and as the only conversation it is row 0.
    void tileShowsTheConversation()
    {
        QFETCH(im::ConversationRecord, record);
        QFETCH(QString, preview);
        QFETCH(QString, badge);
        QFETCH(bool, muteMark);
        QFETCH(bool, dot);
        QFETCH(bool, pinMark);
        QFETCH(bool, groupLabel);
        QFETCH(bool, draftColour);
        m_sdk->seedConversations({record});
        openPage(kAnnaPhone);
        QQuickItem* tile = tileAt(0);
        QVERIFY(tile);
        QCOMPARE(findItem(tile, "tilePreview")->property("text").toString(), preview);
        // Compares two booleans: the preview has the draft colour exactly when the row says so. An
        // ordinary preview drawn in that colour fails as well.
        QCOMPARE(findItem(tile, "tilePreview")->property("color").value<QColor>() ==
                     QColor::fromRgba(0xFFD03050),
                 draftColour);
        QCOMPARE(findItem(tile, "unreadBadge")->isVisible(), !badge.isEmpty());
        // The badge's text is only looked at when a badge is expected, since what a hidden badge
        // holds is of no interest.
        if (!badge.isEmpty()) {
            QCOMPARE(findItem(tile, "unreadBadge")->property("text").toString(), badge);
        }
        QCOMPARE(findItem(tile, "muteMark")->isVisible(), muteMark);
        QCOMPARE(findItem(tile, "avatarDot")->isVisible(), dot);
        QCOMPARE(findItem(tile, "pinMark")->isVisible(), pinMark);
        QCOMPARE(findItem(tile, "groupLabel")->isVisible(), groupLabel);
        // The pinned state also shows in the background, so this reuses the pinMark column: an
        // opaque light grey when pinned, fully transparent otherwise.
        QCOMPARE(findItem(tile, "tileBackground")->property("color").value<QColor>(),
                 pinMark ? QColor(0xF0, 0xF1, 0xF4) : QColor(Qt::transparent));
    }

    // The contact's chat has the later activity time, 20 against 10, and so stays in row 0. Its
    // record names it only by id, hence the title checked here must come from the contacts, which
    // arrive after the page is up.
    void oneToOneTitleIsTheContactsRemark()
    {
        // 王小明's remark for Анна is 安娜.
        m_sdk->seedConversations({c2cRow(kAnnaId, 20), c2cRow(QStringLiteral("u9"), 10)});
        openPage(kWangPhone);
        QTRY_COMPARE_WITH_TIMEOUT(findItem(tileAt(0), "tileTitle")->property("text").toString(),
                                  QStringLiteral("安娜"), kWait);

        // Search finds a conversation by what its tile shows.
        state().setSearchText(QStringLiteral(" 安娜 "));
        // The blanks around the search text are dropped before matching. The record contains the
        // id and no remark, so a search over the raw record would find nothing.
        QTRY_COMPARE(state().rowsModel()->count(), 1);
        QCOMPARE(state().rowsModel()->conversationAt(0)->userID, kAnnaId);
    }

    // Deleting the friend on the profile page ends the remark: the tile's title drops it at
    // once, without waiting for the next look-up of the peer.
    void deletingAFriendDropsTheRemarkFromTheTitle()
    {
        // One conversation is enough here: its tile is read before and after the deletion.
        m_sdk->seedConversations({c2cRow(kAnnaId, 20)});
        openPage(kWangPhone);
        QTRY_COMPARE_WITH_TIMEOUT(findItem(tileAt(0), "tileTitle")->property("text").toString(),
                                  QStringLiteral("安娜"), kWait);

        // The display name passed here is the peer's own name, which is also the title the tile
        // must fall back to at the end.
        UserProfileArgs args;
        args.userId = kAnnaId;
        args.displayName = QStringLiteral("Анна Смирнова");
        // The profile is loaded into the same host and shares its container, which is how the
        // deletion can reach the messages page. m_page is left as it is, because the last check
        // still reads the tile from it.
        QQuickItem* profile =
            m_host->load(QUrl(QStringLiteral("qrc:/Varmesh/Contacts/UserProfilePage.qml")),
                         {{QStringLiteral("args"), QVariant::fromValue(args)},
                          {QStringLiteral("embedded"), true}});
        QVERIFY(profile);
        QQuickItem* more = findItem(profile, "moreButton");
        // Waits for the profile's main action to read "Send message" before its menu is used, so
        // the menu is not opened while the profile is still loading.
        QTRY_VERIFY_WITH_TIMEOUT(findItem(profile, "profileActionLabel")->property("text") ==
                                     QStringLiteral("Send message"),
                                 kWait);
        clickItem(more);
        // A menu is a popup and not a visual item, so it is looked up as a plain object. Its
        // entries are drawn in the window's overlay, which is why the search for them below starts
        // at the window's content item and not at the profile.
        QObject* menu = profile->findChild<QObject*>("profileMenu");
        QVERIFY(menu);
        // "opened" turns true only when the opening transition is over. Clicking earlier could hit
        // an entry that is still moving.
        QTRY_VERIFY(menu->property("opened").toBool());
        QQuickItem* content = m_host->window().contentItem();
        QQuickItem* entry = findItem(content, "deleteFriendEntry");
        QVERIFY(entry && entry->height() > 0);
        clickItem(entry);
        QQuickItem* confirm = nullptr;
        // The lookup is repeated at each poll, because the confirm button exists only once the
        // dialog has been brought up by the click above.
        QTRY_VERIFY((confirm = findItem(content, "confirmButton")) && confirm->isVisible());
        QObject* dialog = confirm;
        // Climbs the object parents from the button to the first one that has an "opened"
        // property, which is the dialog. If none has it, the pointer ends as null and the wait
        // below passes at once.
        while (dialog && !dialog->property("opened").isValid()) {
            dialog = dialog->parent();
        }
        QTRY_VERIFY(!dialog || dialog->property("opened").toBool());
        clickItem(confirm);

        QTRY_COMPARE_WITH_TIMEOUT(findItem(tileAt(0), "tileTitle")->property("text").toString(),
                                  QStringLiteral("Анна Смирнова"), kWait);
    }

    // One row for each holder a title can come from: group titles and peer profiles. In the first
    // row the group has no name, so its title starts out as the id g5.
    void titleChangeInTheHoldersUpdatesTheTileInPlace_data()
    {
        QTest::addColumn<im::ConversationRecord>("record");
        QTest::addColumn<QString>("firstTitle");
        QTest::addColumn<QString>("nextTitle");

        // Markup in a name is shown as typed.
        QTest::newRow("group title") << groupRow(QStringLiteral("g5"), QString(), 10) << "g5"
                                     << "<b>Weekend</b> club";
        // Emily has no remark of 王小明's: her tile follows her peer profile.
        QTest::newRow("peer name") << c2cRow(QStringLiteral("u1000003"), 10) << "Emily Carter"
                                   << "Em";
    }

    // Checks that a new title reaches its tile as a change of one row's data. The other chat has
    // activity time 20 and takes row 0, so the record under test sits in row 1.
    void titleChangeInTheHoldersUpdatesTheTileInPlace()
    {
        QFETCH(im::ConversationRecord, record);
        QFETCH(QString, firstTitle);
        QFETCH(QString, nextTitle);
        m_sdk->seedConversations({c2cRow(QStringLiteral("u9"), 20), record});
        openPage(kWangPhone);
        QTRY_VERIFY(tileAt(1));
        // A guarded pointer becomes null if the list destroys the tile, which is how the checks
        // further down tell an updated tile from one that was built anew.
        const QPointer<QQuickItem> tile = tileAt(1);
        QTRY_COMPARE_WITH_TIMEOUT(findItem(tile, "tileTitle")->property("text").toString(),
                                  firstTitle, kWait);

        ConversationRowsModel* rows = state().rowsModel();
        // The spies start only after the first title has settled, so nothing from loading is
        // counted.
        QSignalSpy changes(rows, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
        QSignalSpy layouts(rows, &QAbstractItemModel::layoutChanged);
        // The record's type decides which holder receives the new title. Neither branch touches
        // the conversation itself.
        if (record.type == im::ConversationType::Group) {
            m_host->container()
                .read(conversationDisplayNamesProvider)
                .updateGroupTitle(record.groupID, nextTitle);
        } else {
            m_host->container()
                .read(conversationPeerProfilesProvider)
                .applyFriendProfile(record.userID, nextTitle, std::nullopt, std::nullopt);
        }

        QTRY_COMPARE(rows->index(1, 0).data(ConversationRowsModel::TitleRole).toString(),
                     nextTitle);
        // A reset would make the list throw its tiles away and build them again, and a layout
        // change would claim that rows had moved. A title needs neither.
        QCOMPARE(resets.size(), 0);
        QCOMPARE(layouts.size(), 0);
        // The signal's arguments are the first index, the last index and the changed roles. A
        // range such as rows 0 to 1 is accepted, but the title role must be named: Qt reads an
        // empty role list as "all roles", and that does not pass here.
        const auto covers = [&](const QList<QVariant>& change) {
            const auto first = change.at(0).toModelIndex();
            const auto last = change.at(1).toModelIndex();
            const auto roles = change.at(2).value<QList<int>>();
            return first.row() <= 1 && last.row() >= 1 &&
                   roles.contains(ConversationRowsModel::TitleRole);
        };
        QVERIFY(std::any_of(changes.cbegin(), changes.cend(), covers));

        // The same tile shows the new title.
        QVERIFY(tile);
        // Compares the item now shown for row 1 with the one remembered at the start, so a
        // replacement tile with the right text still fails.
        QCOMPARE(tileAt(1), tile.data());
        QQuickItem* title = findItem(tile, "tileTitle");
        QTRY_COMPARE(title->property("text").toString(), nextTitle);
        const QFontMetricsF metrics(title->property("font").value<QFont>());
        // The drawn width must match that of the raw string. If "<b>Weekend</b> club" were taken
        // as markup, only "Weekend club" would be drawn and the text would be far narrower. Two
        // pixels are allowed for rounding.
        QVERIFY(qAbs(title->property("contentWidth").toReal() -
                     metrics.horizontalAdvance(nextTitle)) < 2);
    }

    // Takes the search through a match, a miss and a cleared field in one go, since each edit has
    // to replace the result of the one before.
    void searchFollowsEachEdit()
    {
        m_sdk->seedConversations({groupRow(QStringLiteral("g1"), QStringLiteral("xAbcx"), 30),
                                  groupRow(QStringLiteral("g2"), QStringLiteral("Other"), 20)});
        openPage(kAnnaPhone);
        QVERIFY(findItem(m_page, "systemRow")->isVisible());

        // Matches the name "xAbcx", which takes three things at once: blanks trimmed, case
        // ignored, and a hit in the middle of the name.
        state().setSearchText(QStringLiteral("  ABC "));
        QTRY_COMPARE(state().rowsModel()->count(), 1);
        // While a search is active the system row is hidden, even though it was visible a moment
        // ago.
        QCOMPARE(state().body(), MessagesPageState::Body::List);
        QVERIFY(!state().systemRowShown());
        QCOMPARE(state().rowsModel()->conversationAt(0)->groupID, QStringLiteral("g1"));

        state().setSearchText(QStringLiteral("nothing like it"));
        QTRY_COMPARE(state().body(), MessagesPageState::Body::NoMatch);
        QCOMPARE(findItem(m_page, "bodyText")->property("text").toString(),
                 QStringLiteral("No matching conversations"));

        // The button has to empty the search text and bring back both rows.
        clickItem(findItem(m_page, "clearButton"));
        QTRY_COMPARE(state().rowsModel()->count(), 2);
        QCOMPARE(state().searchText(), QString());
    }

    // Nothing is seeded, so the page has no conversation rows and everything it shows comes from
    // the pending request on the server.
    void pendingRequestWithoutConversationsShowsOnlyTheSystemRow()
    {
        // Emily's request to Анна waits for an answer.
        openPage(kAnnaPhone);
        QTRY_VERIFY_WITH_TIMEOUT(state().systemRowShown(), kWait);
        // The body counts as a list although it has no rows: the system row alone is enough to
        // keep the "No conversations yet" notice away.
        QCOMPARE(state().body(), MessagesPageState::Body::List);
        QCOMPARE(state().rowsModel()->count(), 0);
        QCOMPARE(state().systemRowLine(),
                 QStringLiteral("Emily Carter wants to add you as a friend"));
        QCOMPARE(state().systemRowBadge(), QStringLiteral("1"));
        QTRY_VERIFY(findItem(m_page, "pendingDot")->isVisible());

        // The system row opens its page in the detail pane in the same way as a chat, under a
        // fixed key.
        clickItem(findItem(m_page, "systemRow"));
        QCOMPARE(pane().pages().size(), 1);
        QCOMPARE(pane().pages().first().key, QStringLiteral("friend_requests"));
    }

    void thePlusMenuOpensTheContactPages_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("source");
        QTest::newRow("contacts") << "contacts"
                                  << "qrc:/Varmesh/Contacts/ContactsPage.qml";
        QTest::newRow("add friend") << "add_friend"
                                    << "qrc:/Varmesh/UserSearch/UserSearchPage.qml";
        QTest::newRow("friend requests") << "friend_requests"
                                         << "qrc:/Varmesh/Contacts/FriendRequestsPage.qml";
    }

    // Calls the handler directly with the entry's name. Clicking through the menu itself is left
    // to the group test below.
    void thePlusMenuOpensTheContactPages()
    {
        QFETCH(QString, entry);
        QFETCH(QString, source);
        openPage(kWangPhone);
        state().openPlusEntry(entry);
        QCOMPARE(pane().depth(), 1);
        QCOMPARE(pane().pages().first().source, QUrl(source));
        // The pages are told that they are embedded, since they are shown inside the pane.
        QCOMPARE(pane().pages().first().properties.value("embedded"), QVariant(true));
    }

    // "Create group" opens the work-group page in the pane with nobody chosen yet.
    void thePlusMenuCreatesAGroupWithNobodyChosen()
    {
        // Goes through the real button and menu, so the object names of the button, the menu and
        // its entry are part of what is tested.
        openPage(kWangPhone);
        clickItem(findItem(m_page, "plusButton"));
        auto* menu = m_page->findChild<QObject*>(QStringLiteral("plusMenu"));
        QVERIFY(menu);
        // Waiting for the end of the opening transition keeps the click from landing on an entry
        // that has not reached its place.
        QTRY_VERIFY(menu->property("opened").toBool());
        clickItem(findItem(m_host->window().contentItem(), "plusEntry_create_group"));
        QTRY_COMPARE(pane().depth(), 1);
        const RoutePage top = pane().pages().first();
        QCOMPARE(top.source, QUrl(QStringLiteral("qrc:/Varmesh/ChatInfo/CreateWorkGroupPage.qml")));
        QCOMPARE(top.properties.value("embedded"), QVariant(true));
        // The type is compared before the value, because converting a missing or wrongly typed
        // variant also gives an empty list. Without that check the test would pass even if no
        // contacts had been handed over.
        const QVariant chosen = top.properties.value("initialContacts");
        QCOMPARE(chosen.metaType(), QMetaType::fromType<QList<Contact>>());
        QVERIFY(chosen.value<QList<Contact>>().isEmpty());
    }

    // This user has neither seeded conversations nor a system row, so the page falls through to
    // its notice. Being empty is not an error, hence no retry button.
    void readyAndEmptySaysSo()
    {
        openPage(kWangPhone);
        QTRY_COMPARE(state().body(), MessagesPageState::Body::Notice);
        QCOMPARE(state().bodyText(), QStringLiteral("No conversations yet"));
        QVERIFY(!findItem(m_page, "bodyRetryButton")->isVisible());
    }

    void failedConnectionOffersRetry()
    {
        // The failure is set before the sign-in so that it catches the very first login to the
        // SDK.
        m_sdk->failCall(QStringLiteral("login"), 6014, QStringLiteral("refused"), 3);
        // Opened without waiting for the list, since with a failing login the list would not
        // become ready and the wait would run out.
        openPage(kWangPhone, false);
        QTRY_COMPARE_WITH_TIMEOUT(state().body(), MessagesPageState::Body::ConnectionError, kWait);
        QVERIFY(findItem(m_page, "bodyRetryButton")->isVisible());
        QVERIFY(findItem(m_page, "connectionErrorButton")->isVisible());
        QCOMPARE(state().connectionLabel(), QStringLiteral("Connection failed"));

        // The failure has to be lifted before the click, or the retry could run into it again.
        m_sdk->clearFailures();
        clickItem(findItem(m_page, "bodyRetryButton"));
        QTRY_COMPARE_WITH_TIMEOUT(imStatus(), ImConnectionStatus::connected, kWait);
        // Nothing was seeded, so a successful retry ends in the empty notice and not in a list.
        QTRY_COMPARE(state().body(), MessagesPageState::Body::Notice);
    }

    // Unlike the test above, the connection is lost after it had been up, and the way back is the
    // button in the header instead of the one in the body.
    void kickedOfflineShowsTheStateAndReconnects()
    {
        m_sdk->seedConversations({c2cRow(QStringLiteral("u7"), 10)});
        openPage(kWangPhone);
        m_sdk->raiseKickedOffline();
        QTRY_COMPARE(imStatus(), ImConnectionStatus::disconnected);
        QTRY_VERIFY(findItem(m_page, "connectionErrorButton")->isVisible());
        // Being dropped is a resting state that waits for the user, so no progress may be shown.
        QVERIFY(!findItem(m_page, "connectionSpinner")->isVisible());
        // The error takes the place of the list although a conversation had already been loaded.
        QCOMPARE(state().body(), MessagesPageState::Body::ConnectionError);
        QCOMPARE(state().bodyText(), QStringLiteral("Disconnected"));

        clickItem(findItem(m_page, "connectionErrorButton"));
        QTRY_COMPARE_WITH_TIMEOUT(imStatus(), ImConnectionStatus::connected, kWait);
        // Once connected again the page goes back to the conversations instead of staying on the
        // error.
        QTRY_COMPARE_WITH_TIMEOUT(state().body(), MessagesPageState::Body::List, kWait);
        QVERIFY(!findItem(m_page, "connectionErrorButton")->isVisible());
    }

    void tappingOpensTheChatInTheDetailPane()
    {
        // A user id made only of blanks gives a conversation that cannot be opened. Its
        // conversation id is written by hand so that the row still has a distinct one, and
        // activity time 5 puts it last, in row 2.
        auto blank = c2cRow(QStringLiteral("  "), 5);
        blank.conversationID = QStringLiteral("c2c_blank");
        m_sdk->seedConversations(
            {c2cRow(QStringLiteral("u7"), 30), c2cRow(QStringLiteral("u8"), 20), blank});
        openPage(kAnnaPhone);
        clickItem(tileAt(0));
        QCOMPARE(pane().pages().size(), 1);
        QCOMPARE(pane().pages().first().key, QStringLiteral("c2c_u7"));
        // A copy of the whole entry, so the second tap can be checked to leave the page exactly as
        // it was, not merely under the same key.
        const RoutePage first = pane().pages().first();

        clickItem(tileAt(0));
        QCOMPARE(pane().pages().first(), first);

        clickItem(tileAt(1));
        // Another chat replaces the one shown. A size of 2 would mean that chats pile up in the
        // pane.
        QCOMPARE(pane().pages().size(), 1);
        QCOMPARE(pane().pages().first().key, QStringLiteral("c2c_u8"));

        // A row without a usable id opens nothing, and has no menu.
        QVERIFY(!state().rowHasTarget(2));
        clickItem(tileAt(2));
        QCOMPARE(pane().pages().first().key, QStringLiteral("c2c_u8"));
        QTest::mouseClick(&m_host->window(), Qt::RightButton, {}, centreOf(tileAt(2)));
        QVERIFY(!menu()->property("visible").toBool());

        // The next user never sees this user's chat.
        waitForTask(m_host->container().read(authProvider).signOut());
        // Polled, because the pane is emptied as a consequence of the sign-out and not necessarily
        // within it.
        QTRY_COMPARE(pane().pages().size(), 0);
    }

    void menuLabelsFitInEveryLanguage_data()
    {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<bool>("marked");
        // Between them the two rows for a language show all six labels: the unread one gives pin,
        // mute and mark read, the marked one gives unpin, unmute and mark unread.
        for (const auto language : {QLocale::Chinese, QLocale::Russian, QLocale::English}) {
            const QByteArray name = QLocale::languageToCode(language).toLatin1();
            QTest::newRow(QByteArray(name + ", unread").constData()) << language << false;
            QTest::newRow(QByteArray(name + ", pinned and muted").constData()) << language << true;
        }
    }

    void menuLabelsFitInEveryLanguage()
    {
        QFETCH(QLocale::Language, language);
        QFETCH(bool, marked);
        // "marked" switches three things together: no unread messages, pinned and muted. Unmarked
        // means 3 unread and neither of the others.
        auto row = c2cRow(QStringLiteral("u7"), 30, marked ? 0 : 3);
        row.isPinned = marked;
        row.recvOpt = marked ? 2 : 0;
        m_sdk->seedConversations({row});
        // The language is chosen before the page is loaded, so the menu is laid out with the final
        // texts.
        m_host->container().read(localeProvider).setLocale(QLocale(language));
        openPage(kAnnaPhone);
        QTest::mouseClick(&m_host->window(), Qt::RightButton, {}, centreOf(tileAt(0)));
        QTRY_VERIFY(menu()->property("visible").toBool());
        const QList<QQuickItem*> labels =
            findItems(menu()->property("contentItem").value<QQuickItem*>(), "menuItemLabel");
        // Guards the loop below, which would pass without checking anything if no label were
        // found.
        QCOMPARE(labels.size(), 3);
        for (QQuickItem* label : labels) {
            // A text item reports "truncated" when it had to cut its content to fit. The label's
            // text goes into the failure message, since the row name does not say which of the
            // three it was.
            QVERIFY2(!label->property("truncated").toBool(),
                     qPrintable(label->property("text").toString()));
        }
    }

    void menuPinsAndAFailedPinShowsTheError()
    {
        m_sdk->seedConversations(
            {c2cRow(QStringLiteral("u7"), 30), c2cRow(QStringLiteral("u8"), 20)});
        openPage(kAnnaPhone);
        // Opens the menu for the second chat, u8, so that pinning it has a visible effect on the
        // order.
        QTest::mouseClick(&m_host->window(), Qt::RightButton, {}, centreOf(tileAt(1)));
        QTRY_VERIFY(menu()->property("visible").toBool());
        QQuickItem* first =
            findItem(menu()->property("contentItem").value<QQuickItem*>(), "menuItem0");
        QVERIFY(first);
        QCOMPARE(first->property("text").toString(), QStringLiteral("Pin chat"));
        clickItem(first);
        QTRY_VERIFY(!menu()->property("visible").toBool());
        // u8 was active at 20 and u7 at 30, so u8 can reach row 0 only because pinned chats sort
        // before the others.
        QTRY_VERIFY(findItem(tileAt(0), "pinMark")->isVisible());
        QCOMPARE(state().rowsModel()->conversationAt(0)->userID, QStringLiteral("u8"));

        // Unpinning fails: the mark comes back and the error shows.
        m_sdk->failCall(QStringLiteral("setConversationPinned"), 6014);
        QQuickItem* context = m_page;
        // Runs the action with its conversation id and waits for the whole task, so the failed
        // call and the undoing of the change are over before the checks. Without the wait the mark
        // might be read before anything had happened.
        waitForTask(state().runActionTask(
            QStringLiteral("c2c_u8"), static_cast<int>(ConversationListAction::unpin), context));
        QVERIFY(findItem(tileAt(0), "pinMark")->isVisible());
        QVERIFY(AppToast::instance().currentView());
    }

    // The menu has to remember the conversation and not the row it was opened on.
    void menuActsOnTheChatItWasOpenedFor()
    {
        m_sdk->seedConversations({c2cRow(QStringLiteral("u7"), 30),
                                  c2cRow(QStringLiteral("u8"), 20),
                                  c2cRow(QStringLiteral("u9"), 10)});
        openPage(kAnnaPhone);
        QTest::mouseClick(&m_host->window(), Qt::RightButton, {}, centreOf(tileAt(1)));
        QTRY_VERIFY(menu()->property("visible").toBool());

        // A message re-sorts the list while the menu is open: u8's row is another chat's now.
        m_sdk->raiseConversationsChanged({c2cRow(QStringLiteral("u9"), 40)});
        // The order is now u9, u7, u8. The menu was opened on row 1, which belongs to u7 from here
        // on, so an action that looked up the row again would pin u7.
        QTRY_COMPARE(state().rowsModel()->conversationAt(1)->userID, QStringLiteral("u7"));
        clickItem(findItem(menu()->property("contentItem").value<QQuickItem*>(), "menuItem0"));

        // Reads the flag from the list's state by conversation id, independent of where the row is
        // now. A conversation that is not in the list counts as not pinned.
        const auto pinned = [this](const char* userId) {
            const ConversationPtr conversation =
                m_host->container()
                    .read(conversationListProvider)
                    .state()
                    .find(im::c2cConversationId(QLatin1String(userId)));
            return conversation && conversation->isPinned;
        };
        QTRY_VERIFY(pinned("u8"));
        QVERIFY(!pinned("u7"));
        QVERIFY(!pinned("u9"));
    }

    void aMovedRowKeepsTheScrolledListAndItsTiles()
    {
        // The times fall from 1000 for s0 to 961 for s39, so the rows keep this order and s39 is
        // the last one.
        QList<im::ConversationRecord> rows;
        for (int i = 0; i < 40; ++i) {
            rows.append(c2cRow(QStringLiteral("s%1").arg(i), 1000 - i));
        }
        m_sdk->seedConversations(rows);
        openPage(kAnnaPhone);
        QQuickItem* list = findItem(m_page, "conversationList");
        QTRY_COMPARE(list->property("count").toInt(), 40);
        // The user scrolled down to the middle of the list.
        list->setProperty("contentY", list->property("originY").toReal() + 15 * 64);
        // The list builds tiles only around the visible part, so a tile for row 16 shows that the
        // new position has been laid out. The offset set above is 15 rows of 64 px, that is 960 px
        // from the start.
        QTRY_VERIFY(tileAt(16));
        const qreal contentY = list->property("contentY").toReal();
        // The tiles in view, by conversation, where the user sees them.
        const auto tilesInView = [&] {
            // Keeps the item and its vertical position under the conversation id. The index would
            // not do as a key, because every row in view moves down by one when the last chat
            // jumps to the top.
            QMap<QString, std::pair<QQuickItem*, qreal>> tiles;
            QQuickItem* content = list->property("contentItem").value<QQuickItem*>();
            for (QQuickItem* child : content->childItems()) {
                const qreal y = child->mapToItem(list, QPointF()).y();
                // The list's content item also has children that are not tiles, and those lack the
                // property. Only tiles whose top edge lies inside the list are taken, so one that
                // is cut off at the top is left out.
                if (child->property("conversationId").isValid() && child->isVisible() && y >= 0 &&
                    y < list->height()) {
                    tiles.insert(child->property("conversationId").toString(), {child, y});
                }
            }
            return tiles;
        };
        const auto before = tilesInView();
        // At least five tiles keep the final comparison from passing on an empty or nearly empty
        // map.
        QVERIFY(before.size() >= 5);
        // The chat about to move must be outside the view, otherwise the set of visible tiles
        // would rightly change.
        QVERIFY(!before.contains(QStringLiteral("c2c_s39")));

        ConversationRowsModel* model = state().rowsModel();
        // The three spies tell how the model announced the change. One move lets the list keep its
        // tiles, while a reset would discard them all.
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy layouts(model, &QAbstractItemModel::layoutChanged);
        QSignalSpy moves(model, &QAbstractItemModel::rowsMoved);
        // A message in the last chat moves it to the top, out of view.
        auto news = c2cRow(QStringLiteral("s39"), 2000);
        // Both the time and the text are new, as they would be for an incoming message: 2000 is
        // above every seeded time and takes the chat to row 0.
        news.lastMessage = textMessage(QStringLiteral("news"));
        m_sdk->raiseConversationsChanged({news});
        QTRY_COMPARE(model->conversationAt(0)->userID, QStringLiteral("s39"));
        QCOMPARE(moves.size(), 1);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(layouts.size(), 0);

        // The list stays where the user left it, with the same tiles in the same places.
        QTest::qWait(50);
        // Both comparisons are exact. Equal maps mean the same item objects at the same heights,
        // not just the same conversations. The short wait before them gives a late layout the
        // chance to show itself.
        QCOMPARE(list->property("contentY").toReal(), contentY);
        QCOMPARE(tilesInView(), before);
    }

    // The time text depends on the current day as well as on the message, so it has to change at
    // midnight even when no message arrives.
    void timeTextsFollowTheClockPastMidnight()
    {
        const QDate day(2026, 3, 14);
        // One second before midnight. The clock counts in milliseconds, while the message's
        // timestamp below is in seconds.
        m_clock.now = QDateTime(day, QTime(23, 59, 59)).toMSecsSinceEpoch();
        // Must come before openPage, so that the page reads the test's clock from the start.
        m_host->container().overrideWithValue(displayClockProvider,
                                              static_cast<DisplayClock*>(&m_clock));
        auto late = c2cRow(QStringLiteral("u7"), 10);
        late.lastMessage->timestamp = QDateTime(day, QTime(23, 59)).toSecsSinceEpoch();
        m_sdk->seedConversations({late});
        openPage(kAnnaPhone);
        const QPointer<QQuickItem> tile = tileAt(0);
        QCOMPARE(findItem(tile, "timeText")->property("text").toString(), QStringLiteral("23:59"));

        ConversationRowsModel* model = state().rowsModel();
        QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
        // Half a second into the next day. The test only sets the value and then polls, so the
        // page has to notice the new day by itself within the default timeout of QTRY_COMPARE.
        m_clock.now = QDateTime(day.addDays(1), QTime(0, 0, 0, 500)).toMSecsSinceEpoch();
        QTRY_COMPARE(findItem(tile, "timeText")->property("text").toString(),
                     QStringLiteral("Yesterday"));

        // Nothing of the conversation changed: the same tile shows it, told of its time text.
        QCOMPARE(tileAt(0), tile.data());
        // The roles are checked so that the update is known to name the time text, and not just to
        // have happened along with something else.
        QVERIFY(std::any_of(changes.cbegin(), changes.cend(), [](const QList<QVariant>& change) {
            return change.at(2).value<QList<int>>().contains(ConversationListModel::TimeTextRole);
        }));
    }

    // The wheel over the conversation list moves it at once, before the next frame: 72 px a
    // notch, a touchpad's pixels as they come, never past either end. A horizontal wheel leaves
    // it where it is.
    void theWheelMovesTheListAtOnceWithinItsEnds()
    {
        QList<im::ConversationRecord> rows;
        for (int i = 0; i < 40; ++i) {
            rows.append(c2cRow(QStringLiteral("w%1").arg(i), 1000 - i));
        }
        m_sdk->seedConversations(rows);
        openPage(kAnnaPhone);
        QQuickItem* list = findItem(m_page, "conversationList");
        QTRY_COMPARE(list->property("count").toInt(), 40);
        // Read afresh at each call and without waiting, which is what makes the checks below about
        // the effect of a wheel turn before the next frame.
        const auto at = [list] { return list->property("contentY").toReal(); };
        // The origin need not be 0, since what lies above the first conversation belongs to the
        // content too. All positions are therefore taken relative to it.
        const qreal start = list->property("originY").toReal();
        // The last valid position: the bottom of the content plus the margin, less one screen
        // height.
        const qreal end = start + list->property("contentHeight").toReal() +
                          list->property("bottomMargin").toReal() - list->height();
        // Ensures room for the steps below, which get no further than 72 + 216 + 25 = 313 px from
        // the start. No step is then cut short by the end of the list.
        QVERIFY(end > start + 1000);
        // A notch away from the user at the top brings the list to its start (the system row
        // above the first conversation) and no further.
        turnWheelOver(list, QPoint(0, 120));
        QCOMPARE(at(), start);

        // One turn of the wheel: its angle in eighths of a degree (120 for a notch), its pixel
        // delta if the device gives one, and the distance the list must move, positive toward the
        // end.
        struct Step {
            const char* what;
            QPoint angle;
            QPoint pixels;
            qreal moved;
        };
        const Step steps[] = {
            {"a notch away from the user at the start", {0, 120}, {}, 0},
            {"a notch toward the user", {0, -120}, {}, 72},
            {"three notches at once", {0, -360}, {}, 216},
            {"a touchpad's pixels, not its angle", {0, -100}, {0, -25}, 25},
            {"a notch back", {0, 120}, {}, -72},
            {"a horizontal wheel", {-120, 0}, {}, 0},
        };
        // The steps build on each other, each one starting where the one before left the list. In
        // the touchpad step the angle alone would give 100 / 120 * 72 = 60 px, so a move of 25
        // proves that the pixels take precedence.
        for (const Step& step : steps) {
            const qreal before = at();
            turnWheelOver(list, step.angle, step.pixels);
            QVERIFY2(qAbs(at() - before - step.moved) < 0.5,
                     qPrintable(QStringLiteral("%1: moved %2").arg(step.what).arg(at() - before)));
        }
        // Waiting and looking again catches any movement that would carry on after the wheel has
        // stopped. The sum is 241 px from the start.
        QTest::qWait(100);
        QCOMPARE(at(), start + 72 + 216 + 25 - 72);

        // Toward the end, a notch at a time: never past it, and it stays there.
        for (int notch = 0; notch < 60; ++notch) {
            // 60 notches are 4320 px, more than the 40 rows of 64 px need, so the list runs into
            // its end and is pushed against it many times. The position is checked after each
            // notch, to catch an overshoot that springs back.
            turnWheelOver(list, QPoint(0, -120));
            QVERIFY2(at() <= end + 0.5, qPrintable(QString::number(at() - end)));
        }
        QCOMPARE(at(), end);
        QTest::qWait(100);
        QCOMPARE(at(), end);
        // The tile of the last row is there, so the computed end really is the bottom of the list.
        QVERIFY(tileAt(39));
    }

    // Wheeling to the end of what is loaded loads the next page, and the wheel goes on into it.
    void wheelingToTheEndLoadsMore()
    {
        // 300 conversations are more than the list fetches at first, so there is something left to
        // load.
        QList<im::ConversationRecord> rows;
        for (int i = 0; i < 300; ++i) {
            rows.append(c2cRow(QStringLiteral("p%1").arg(i), 1000 - i));
        }
        m_sdk->seedConversations(rows);
        openPage(kAnnaPhone);
        QQuickItem* list = findItem(m_page, "conversationList");
        // The list may page once on its own as it lays itself out; then it waits for the user.
        QTest::qWait(200);
        const int loaded = state().rowsModel()->count();
        // If everything had been loaded by now, the growth expected below could never happen.
        QVERIFY(loaded < 300);
        // Turns one notch at a time until the list reports its end. The limit of 300 notches,
        // 21600 px, keeps a list that never gets there from hanging the test, yet covers all 300
        // rows of 64 px. Handling events between notches lets a loaded page arrive and be laid
        // out.
        const auto wheelToTheEnd = [list] {
            for (int notch = 0; notch < 300 && !list->property("atYEnd").toBool(); ++notch) {
                turnWheelOver(list, QPoint(0, -120));
                QCoreApplication::processEvents();
            }
        };
        wheelToTheEnd();
        QTRY_VERIFY(state().rowsModel()->count() > loaded);
        const int more = state().rowsModel()->count();
        // The model grows first and the view follows, so the second run waits until the view has
        // counted the new rows.
        QTRY_COMPARE(list->property("count").toInt(), more);
        wheelToTheEnd();
        // The last row of the larger list must be reachable by wheel alone.
        QTRY_VERIFY(tileAt(more - 1));
    }

    // The two distances lie on either side of a threshold of about 200 px before the end.
    void scrollingNearTheEndLoadsMore_data()
    {
        QTest::addColumn<qreal>("fromEnd");
        QTest::addColumn<bool>("loads");
        QTest::newRow("199 before the end") << 199.0 << true;
        QTest::newRow("201 before the end") << 201.0 << false;
    }

    void scrollingNearTheEndLoadsMore()
    {
        QFETCH(qreal, fromEnd);
        QFETCH(bool, loads);
        // 150 conversations make one full page of 100 and a rest of 50, so exactly one more fetch
        // completes the list.
        QList<im::ConversationRecord> rows;
        for (int i = 0; i < 150; ++i) {
            rows.append(c2cRow(QStringLiteral("p%1").arg(i), 1000 - i));
        }
        m_sdk->seedConversations(rows);
        // Without the view, which would page on its own as it lays out.
        signInOnly(kAnnaPhone);
        // A page state of its own, attached to the same container but not to any view. It hears of
        // scrolling only through the call below, so the fetches can be counted exactly.
        MessagesPageState bare;
        bare.attach(m_host->container());
        QTRY_COMPARE(bare.rowsModel()->count(), 100);
        // Taken after the first page is in, so that only fetches caused by the scrolling are
        // counted.
        const int before = m_sdk->callCount(QStringLiteral("fetchConversationPage"));
        // The arguments are the current position and the furthest possible one: 4801 of 5000
        // should load, 4799 of 5000 should not.
        bare.scrolled(5000 - fromEnd, 5000);
        if (loads) {
            QTRY_COMPARE(bare.rowsModel()->count(), 150);
        } else {
            // That something does not happen cannot be polled for, so the test gives a wrong fetch
            // a moment to show up in the count.
            QTest::qWait(50);
        }
        // An exact count also rules out a second fetch triggered by the same scroll.
        QCOMPARE(m_sdk->callCount(QStringLiteral("fetchConversationPage")),
                 before + (loads ? 1 : 0));
    }

    // The rows differ in the answer and in whether the IM connection is up when it is given.
    // Agreeing before the connection stands must not be lost.
    void notificationPromptOnEntry_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("connectFirst");
        QTest::addColumn<bool>("agreed");

        QTest::newRow("allow while connected") << "allowButton" << true << true;
        QTest::newRow("allow before the connection") << "allowButton" << false << true;
        QTest::newRow("not now") << "notNowButton" << true << false;
    }

    void notificationPromptOnEntry()
    {
        QFETCH(QString, answer);
        QFETCH(bool, connectFirst);
        QFETCH(bool, agreed);
        // Held by a member and not a local, because the container keeps a pointer to it and the
        // host is destroyed only in cleanup, after this function has returned.
        m_push = std::make_unique<AcceptingPushService>();
        AcceptingPushService& push = *m_push;
        m_host->container().overrideWithValue(pushServiceProvider,
                                              static_cast<push::PushService*>(&push));
        // Removes the answer that init stored, so this page finds the question unasked.
        NotificationPermissionPrefs(m_host->preferences()).reset();
        if (!connectFirst) {
            // Keeps the login failing until clearFailures is called further down, so the answer is
            // certain to be given without a connection.
            m_sdk->failCall(QStringLiteral("login"), 6014, QStringLiteral("refused"), -1);
        }
        openPage(kWangPhone, connectFirst);

        // The dialog is drawn in the window's overlay and not inside the page, so its buttons are
        // searched from the window's content item.
        QQuickItem* overlay = m_host->window().contentItem();
        QTRY_VERIFY_WITH_TIMEOUT(
            findItem(overlay, answer) && findItem(overlay, answer)->isVisible(), kWait);
        if (!connectFirst) {
            // Waits for the connection to have failed for good before answering. Otherwise the
            // click could fall into the middle of an attempt.
            QTRY_COMPARE_WITH_TIMEOUT(state().body(), MessagesPageState::Body::ConnectionError,
                                      kWait);
        }
        clickItem(findItem(overlay, answer));
        // The button disappears together with the dialog, so its absence means the dialog has
        // closed.
        QTRY_VERIFY(!findItem(overlay, answer));
        // The answer is stored when the dialog's closing resumes the page, possibly a turn after
        // the dialog has gone.
        const NotificationPermissionPrefs prefs(m_host->preferences());
        QTRY_VERIFY(prefs.hasAsked());
        QCOMPARE(prefs.userAgreed(), agreed);

        if (!connectFirst) {
            // Agreeing without a connection registers nothing yet. The registration is expected
            // only after the retry has brought the connection up.
            QCOMPARE(push.registerCalls, 0);
            m_sdk->clearFailures();
            state().retryConnection();
            QTRY_COMPARE_WITH_TIMEOUT(imStatus(), ImConnectionStatus::connected, kWait);
        }
        // Exactly one registration when the user agreed, none when they declined, whichever order
        // the answer and the connection came in.
        QTRY_COMPARE(push.registerCalls, agreed ? 1 : 0);

        // Answered once, the prompt does not come back with the next page, which enters on its
        // first frame.
        QSignalSpy frames(&m_host->window(), &QQuickWindow::frameSwapped);
        QVERIFY(m_host->load(kMessagesPage));
        // The page would ask when its first frame is shown, so checking earlier would prove
        // nothing. Events are handled once more to let a prompt queued by that frame appear.
        QTRY_VERIFY(!frames.isEmpty());
        QCoreApplication::processEvents();
        QVERIFY(!findItem(overlay, answer));
    }

    // Uses a server of its own with the demo data switched on, and a separate app without a page,
    // instead of the fixtures set up by init.
    void demoUsersHaveTheirConversations()
    {
        localserver::TestServer server({{QStringLiteral("demo_conversations"), true}});
        QVERIFY(server.isRunning());
        // Both stores are declared before the app that refers to them. Locals are destroyed in
        // reverse order, so they outlast it.
        TempPreferenceStore preferences;
        InMemorySecureStore secrets;
        ConversationTestApp wang(server.baseUrl(), preferences, secrets);
        wang.signIn(ConversationTestApp::kWangPhone);
        QTRY_COMPARE_WITH_TIMEOUT(wang.listState().conversations.size(), 3, kWait);
        // The group is filed under a fixed key in place of its id, so the expected map needs to
        // know only the user ids. Were there two groups, they would share the key and the map
        // would come out one entry short.
        QMap<QString, int> unread;
        for (const ConversationPtr& conversation : wang.listState().conversations) {
            unread.insert(conversation->type == im::ConversationType::Group
                              ? QStringLiteral("group")
                              : conversation->userID,
                          conversation->unreadCount);
        }
        const QMap<QString, int> expected{{QStringLiteral("u1000002"), 2},
                                          {QStringLiteral("u1000003"), 1},
                                          {QStringLiteral("group"), 2}};
        QCOMPARE(unread, expected);
    }

private:
    // Asks the provider for the state at each call, so it can be used directly in the polling
    // macros.
    ImConnectionStatus imStatus()
    {
        return m_host->container().read(imConnectionProvider).state().status();
    }
    DesktopDetailPaneNotifier& pane()
    {
        return m_host->container().read(desktopDetailPaneProvider);
    }
    // Dereferences both m_page and its property, so it may be called only after openPage has
    // loaded the page.
    MessagesPageState& state()
    {
        return *m_page->property("pageState").value<MessagesPageState*>();
    }
    // Looked up anew each time. The object is a popup, so the tests read its "visible" property
    // and reach the entries through its "contentItem".
    QObject* menu()
    {
        return m_page->findChild<QObject*>(QStringLiteral("conversationActionMenu"));
    }

    // The tile shown for the row, laid out in the list.
    QQuickItem* tileAt(int row)
    {
        // Searches the list's content item, because the tiles are its direct children and are
        // created on demand.
        QQuickItem* list = findItem(m_page, "conversationList");
        QQuickItem* content = list->property("contentItem").value<QQuickItem*>();
        for (QQuickItem* child : content->childItems()) {
            // The property check skips children that are not tiles, and the index is the row the
            // tile stands for at this moment, so a tile that has moved is found under its new row.
            if (child->property("conversationId").isValid() &&
                child->property("index").toInt() == row && child->isVisible()) {
                return child;
            }
        }
        // Null also means that the row exists but is too far from the visible part to have a tile.
        // Tests that scroll to a row therefore poll this function before using the result.
        return nullptr;
    }

    // Scene coordinates are the window's own, which is what QTest::mouseClick expects when it is
    // given the window.
    QPoint centreOf(QQuickItem* item)
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    // Signs in and waits for the first page of conversations without loading any QML, for the test
    // that drives a page state by itself.
    void signInOnly(const QString& phone)
    {
        AuthNotifier& auth = m_host->container().read(authProvider);
        m_host->container().read(conversationListProvider);
        // At the start the auth state is still loading while it looks for a stored session.
        // Logging in waits until that has been settled.
        QVERIFY(
            QTest::qWaitFor([&] { return auth.state().status() != AuthStatus::loading; }, kWait));
        waitForTask(auth.loginWithPassword(phone, QStringLiteral("Varmesh123")));
        QVERIFY(QTest::qWaitFor(
            [this] {
                return m_host->container().read(conversationListProvider).state().status ==
                       ConversationListStatus::ready;
            },
            kWait));
    }

    // Signs in and shows the page once the list is in (or, with `waitForList` false, at once).
    void openPage(const QString& phone, bool waitForList = true)
    {
        // The usual start of a page test. Conversations, overrides and SDK failures have to be in
        // place before it is called, since the sign-in here sets off the connection and the first
        // fetch.
        AuthNotifier& auth = m_host->container().read(authProvider);
        // The value is dropped: the read is done before the login so that the list's provider has
        // been asked for by the time the session begins.
        m_host->container().read(conversationListProvider);
        QVERIFY(
            QTest::qWaitFor([&] { return auth.state().status() != AuthStatus::loading; }, kWait));
        waitForTask(auth.loginWithPassword(phone, QStringLiteral("Varmesh123")));
        QCOMPARE(auth.state().status(), AuthStatus::authenticated);
        // The connection is awaited first and the list second, since the list is fetched over it.
        // Tests with a failing login pass false, as neither would come.
        if (waitForList) {
            QVERIFY(QTest::qWaitFor([this] { return imStatus() == ImConnectionStatus::connected; },
                                    kWait));
            QVERIFY(QTest::qWaitFor(
                [this] {
                    return m_host->container().read(conversationListProvider).state().status ==
                           ConversationListStatus::ready;
                },
                kWait));
        }
        m_page = m_host->load(kMessagesPage);
        QVERIFY(m_page);
        QVERIFY(m_host->show());
        // Contacts supply remarks and the pending request, so the page is handed over only once
        // they have stopped loading, whether that worked or not.
        QTRY_VERIFY(m_host->container().read(contactsProvider).state().status() !=
                    ContactsStatus::loading);
        // With conversations present the first tile is awaited, so callers can use tileAt(0) at
        // once. An empty list has no tile to wait for, and without waitForList the list may not be
        // there yet.
        if (waitForList && state().rowsModel()->count() > 0) {
            QTRY_VERIFY(tileAt(0));
        }
    }

    FakePackageInfo m_packageInfo{QStringLiteral("1.0.0"), QStringLiteral("1")};
    // A member because the container is given its address; init fills in the service URL for each
    // run.
    im::InitOptions m_imOptions;
    std::unique_ptr<localserver::TestServer> m_server;
    std::unique_ptr<im::FakeImSdk> m_sdk;
    // Outlives the host, whose push service holds it.
    std::unique_ptr<AcceptingPushService> m_push;
    // Outlives the host, whose holders read it.
    ManualDisplayClock m_clock;
    // Declared after everything its container points to. Members are destroyed in reverse order,
    // so the host goes first even if cleanup has not run.
    std::unique_ptr<QmlHost> m_host;
    // Not owned. Valid from openPage until cleanup clears it.
    QQuickItem* m_page = nullptr;
};

// Supplies the main function with a GUI application, which the offscreen window needs. The
// generated file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TestMessagesPage)
#include "tst_messages_page.moc"
