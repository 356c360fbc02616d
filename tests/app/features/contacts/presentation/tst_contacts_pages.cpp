// The contacts, friend requests, blacklist, user profile and user search pages, loaded offscreen
// in the program's QML engine with the real holders, router and detail pane against the local
// server.
#include "app/core/logger/captured_log.h"
#include "core/router/app_router.h"
#include "features/contacts/models/contact.h"
#include "features/contacts/models/user_profile_args.h"
#include "features/contacts/presentation/contacts_pages.h"
#include "features/contacts/presentation/pages/blacklist_page_state.h"
#include "features/contacts/presentation/pages/contacts_page_state.h"
#include "features/contacts/presentation/pages/friend_requests_page_state.h"
#include "features/contacts/presentation/pages/user_profile_page_state.h"
#include "features/contacts/providers/blacklist_notifier.h"
#include "features/contacts/providers/contacts_notifier.h"
#include "features/contacts/providers/friend_requests_notifier.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"
#include "features/user_search/presentation/pages/user_search_page_state.h"
#include "features/user_search/providers/recent_search_notifier.h"
#include "features/user_search/providers/user_search_notifier.h"
#include "localserver/accounts/account_fixture.h"
#include "support/local_server_qml_app.h"

#include <QAbstractItemModel>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A test signs a fixture account in on a server of its own, loads a page by its QML file, and
// drives it through clicks on named items or through the state object behind the page. What
// happened is then read from the items on screen, from the notifiers in the app's container, and
// from the detail pane or the router, whose entries are compared as data. Sign-in has to come
// before the page loads, and a change made from another device has to be placed before or after
// the load according to what the page should find. Answers from the server are waited for with
// kWait, in milliseconds.
constexpr int kWait = 10000;

// Turns a bare file name into its resource address: "ContactsPage.qml" gives
// "qrc:/Varmesh/Contacts/ContactsPage.qml". The user search page is in another module, so its
// tests write the address out.
QUrl contactsQml(const char* file)
{
    return QUrl(QStringLiteral("qrc:/Varmesh/Contacts/") + QLatin1String(file));
}

// Builds a contact whose id is fixed at "u42", so that the row with an empty name has a known id
// to fall back on.
Contact named(const QString& displayName, const QString& avatarUrl = {})
{
    Contact contact;
    contact.id = QStringLiteral("u42");
    contact.displayName = displayName;
    // An empty argument leaves avatarUrl as a new Contact has it, so "no image" is tested as a
    // field not set and not as one set to an empty text.
    if (!avatarUrl.isEmpty()) {
        contact.avatarUrl = avatarUrl;
    }
    return contact;
}

// Fills in just the id and the name the opener would show. The remark stays unset, so a remark
// that appears on the page cannot have come from these arguments.
UserProfileArgs profileOf(const QString& userId, const QString& shownName)
{
    UserProfileArgs args;
    args.userId = userId;
    args.displayName = shownName;
    return args;
}

// What the opener of a picker heard.
struct Answers {
    // A list and not a single value, so that a second answer shows as a size of 2 instead of
    // overwriting the first.
    QList<QVariant> results;
    // The handler keeps a pointer to this object, so the object must stay where it is until the
    // pane has answered.
    DesktopDetailPaneNotifier::ResultHandler handler()
    {
        return [this](const QVariant& result) { results.append(result); };
    }
};

} // namespace

// The tests share nothing but m_app and the helpers around it. Pages are found by file name, items
// by object name, and the state behind a page through its pageState property, so renaming one of
// these in QML breaks the tests that look for it.
class ContactsPagesTest : public QObject {
    Q_OBJECT

private:
    // Built by init() and destroyed by cleanup(), so the helpers below, which dereference it
    // without a check, may be called only from within a test.
    std::unique_ptr<LocalServerQmlApp> m_app;

    ProviderContainer& container() { return m_app->container(); }
    // Read from the container at each call and not stored, because each test has a new app and
    // with it a new container.
    DesktopDetailPaneNotifier& pane() { return container().read(desktopDetailPaneProvider); }
    ContactsNotifier& contacts() { return container().read(contactsProvider); }
    BlacklistNotifier& blacklist() { return container().read(blacklistProvider); }

    void signIn(const QString& phone) { QVERIFY(m_app->signIn(phone)); }

    // Loads a page of the contacts module with the given properties and shows the window. Null
    // stands for a failed load as well as for a window that did not show, so the caller needs one
    // check.
    QQuickItem* load(const char* file, const QVariantMap& properties = {})
    {
        QQuickItem* page = m_app->host->load(contactsQml(file), properties);
        if (page && m_app->host->show()) {
            return page;
        }
        return nullptr;
    }

    // Reads the state object from the page's pageState property. The result is null for a null
    // page, and also when the property holds an object that is not a State, since QVariant casts
    // QObject pointers by their real type.
    template <class State> State* stateOf(QQuickItem* page)
    {
        return page ? page->property("pageState").value<State*>() : nullptr;
    }

    // The item the page shows a dialog over, once it is there.
    QQuickItem* dialogItem(const char* objectName)
    {
        // Looked up again in each round of the wait below, so an item from an earlier round is not
        // kept once the dialog has replaced or removed it.
        QQuickItem* item = nullptr;
        // The wait runs the event loop, which lets a task that was started just before get as far
        // as opening its dialog.
        const bool shown = QTest::qWaitFor(
            [&] {
                // Searches from the window's content item and not from the page, so a dialog is
                // found wherever in the window it is placed.
                item = m_app->host->window().contentItem()->findChild<QQuickItem*>(objectName);
                return item && item->isVisible();
            },
            kWait);
        // Null after a timeout, even if the item exists but never became visible.
        return shown ? item : nullptr;
    }

    // A call of the user of `phone` from another device, as the other side of an exchange.
    localserver::TestResponse as(const QString& phone, const QByteArray& method,
                                 const QString& path, const QJsonObject& body = {})
    {
        // A client apart from the app's own: it has its own session, so the account signed in on
        // screen can change things without the app's notifiers taking part.
        localserver::TestClient other(m_app->server.baseUrl(), m_app->server.devKey());
        // The device id sets this call apart from the app, which matters where `phone` is the
        // account that is also signed in on screen.
        other.setDeviceId(QStringLiteral("another-device"));
        // Signs in anew for each call, so nothing has to be kept between two of them.
        const account_fixture::Session session = account_fixture::signIn(other, phone);
        // DELETE and GET have their own calls and anything else is sent as a POST. The body goes
        // out with a POST alone. Paths are given without the "/api/app/v1" that the fault rules
        // have to spell out.
        if (method == "DELETE") {
            return other.del(path, session.accessToken);
        }
        if (method == "GET") {
            return other.get(path, {}, session.accessToken);
        }
        return other.post(path, body, session.accessToken);
    }

    // Keeps the order of the list, so comparing the ids also checks how the contacts are sorted.
    static QStringList idsOf(const QList<Contact>& list)
    {
        QStringList ids;
        for (const Contact& contact : list) {
            ids.append(contact.id);
        }
        return ids;
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    // Runs before each test and before each data row, so no account, friendship or fault carries
    // over. If the app is not ready, Qt Test skips the test function.
    void init()
    {
        m_app = std::make_unique<LocalServerQmlApp>();
        QVERIFY2(m_app->isReady(), qPrintable(m_app->errorString()));
    }

    void cleanup() { m_app.reset(); }

    // The expected initials are counted in characters as a reader sees them, after the name is
    // trimmed.
    void theContactAvatarShowsTheImageOrTheInitials_data()
    {
        QTest::addColumn<Contact>("contact");
        QTest::addColumn<bool>("initialsShown");
        QTest::addColumn<QString>("initials");
        // With no name the first two characters of the id are used: "u42" gives "u4".
        QTest::newRow("no name: the id") << named("") << true << "u4";
        // The spaces around the name do not count: trimmed, one character is left, and it is shown
        // alone.
        QTest::newRow("one character") << named(" 王 ") << true << "王";
        QTest::newRow("two of many") << named("Анна Смирнова") << true << "Ан";
        // The family emoji is several code points joined into one visible character. It counts as
        // the first, and the space after it as the second, so the expected text ends in a space.
        QTest::newRow("an emoji kept whole")
            << named("👩‍👩‍👧 family") << true << "👩‍👩‍👧 ";
        // With an image the initials are hidden, but their text is still worked out, which is why
        // "Em" is expected here too.
        QTest::newRow("an image") << named("Emily", "qrc:/assets/icons/tray/tray_icon.png") << false
                                  << "Em";
    }

    void theContactAvatarShowsTheImageOrTheInitials()
    {
        QFETCH(Contact, contact);
        QFETCH(bool, initialsShown);
        QFETCH(QString, initials);
        // The avatar is loaded alone inside a plain Item, so neither a page nor a sign-in is
        // needed.
        QQuickItem* root = m_app->host->loadQml("import QtQuick\nimport Varmesh.Widgets\nItem {"
                                                "ContactAvatar { objectName: \"avatar\"; size: 56;"
                                                " radius: 28; fontSize: 18 } }");
        QVERIFY(root);
        QQuickItem* avatar = findItem(root, "avatar");
        // Set after the item exists, so the checks below also show that the avatar follows a
        // change of its contact.
        avatar->setProperty("contact", QVariant::fromValue(contact));
        QCOMPARE(avatar->width(), 56.0);
        QQuickItem* text = findItem(avatar, "contactAvatarInitials");
        QCOMPARE(text->isVisible(), initialsShown);
        QCOMPARE(text->property("text").toString(), initials);
        QCOMPARE(text->property("font").value<QFont>().pixelSize(), 18);
    }

    // `how` names the way the picker is left. An empty `picked` means that the opener must be told
    // that nothing was chosen.
    void aPickerAnswersThePickOrNone_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("picked");
        QTest::newRow("a tap on a friend") << "tap"
                                           << "u1000003";
        QTest::newRow("the back arrow") << "back"
                                        << "";
        QTest::newRow("the friend requests entry") << "requests"
                                                   << "";
        QTest::newRow("the people search entry") << "search"
                                                 << "";
        QTest::newRow("sign-out") << "signOut"
                                  << "";
    }

    // Whichever way a picker is left, its opener must hear exactly one answer, or code waiting for
    // a choice would wait on. The picker is pushed to the pane with a handler, and the page loaded
    // in the window acts on that entry.
    void aPickerAnswersThePickOrNone()
    {
        QFETCH(QString, how);
        QFETCH(QString, picked);
        signIn(account_fixture::kWangPhone);
        // Puts a page under the picker, so a pick has something to return to: the depth is 2 while
        // the picker is open and 1 after it.
        pane().show(RoutePage{QUrl(QStringLiteral("qrc:/Chat.qml")), {}, QStringLiteral("chat")});
        Answers answers;
        pane().push(contacts_pages::contactPickerPanePage(), answers.handler());
        // Given the same properties as the pushed entry, so the page behaves as the picker that
        // the pane knows about.
        QQuickItem* page =
            load("ContactsPage.qml", contacts_pages::contactPickerPanePage().properties);
        QVERIFY(page);
        QVERIFY(findItem(page, "backButton")->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(findItems(page, "contactTile").size(), 2, kWait);
        if (how == "tap") {
            clickItem(findItems(page, "contactTile").first());
        } else if (how == "back") {
            clickItem(findItem(page, "backButton"));
        } else if (how == "requests") {
            clickItem(findItem(page, "friendRequestsButton"));
        } else if (how == "search") {
            clickItem(findItem(page, "addFriendButton"));
        } else {
            // No click on the page here: the sign-out itself has to answer the picker that is
            // still open.
            waitForTask(m_app->auth().signOut());
        }
        QTRY_COMPARE(answers.results.size(), 1);
        const QVariant result = answers.results.first();
        // An invalid QVariant is the answer for "none". A pick carries the Contact itself.
        QCOMPARE(result.isValid(), !picked.isEmpty());
        if (result.isValid()) {
            QCOMPARE(result.value<Contact>().id, picked);
            // Checked for a pick alone: the picker is gone and the chat beneath it is on top
            // again.
            QCOMPARE(pane().depth(), 1);
            QCOMPARE(pane().pages().first().key, QStringLiteral("chat"));
        }
    }

    // The same picker, opened as a route instead of a pane entry. The page must answer through the
    // router and leave the pane alone.
    void onTheRouteAPickPopsTheRouteWithTheContact()
    {
        signIn(account_fixture::kWangPhone);
        AppRouter& router = container().read(appRouterProvider);
        QVariant popped;
        // Kept apart from `popped`, so that a route popped with no result could be told from a
        // route not popped yet.
        bool answered = false;
        router.push(QStringLiteral("/contacts?select=true"), {}, [&](const QVariant& result) {
            popped = result;
            answered = true;
        });
        QCOMPARE(router.location(), QStringLiteral("/contacts?select=true"));
        const RoutePage routed = router.rootNavigator()->pages().last();
        // The "select=true" of the address has to arrive as the page's selectMode property, since
        // the page is loaded from these properties just below.
        QCOMPARE(routed.properties.value("selectMode"), QVariant(true));
        QQuickItem* page = load("ContactsPage.qml", routed.properties);
        QTRY_COMPARE_WITH_TIMEOUT(findItems(page, "contactTile").size(), 2, kWait);
        clickItem(findItems(page, "contactTile").last());
        QTRY_VERIFY(answered);
        QCOMPARE(popped.value<Contact>().id, account_fixture::kAnnaId);
        // The pane was empty and stays so: the pick popped the route and opened no profile.
        QCOMPARE(pane().depth(), 0);
    }

    void withoutSelectModeATapShowsTheProfileInThePane()
    {
        signIn(account_fixture::kWangPhone);
        QQuickItem* page = load("ContactsPage.qml", {{"embedded", true}});
        // An embedded page sits inside the shell's own layout and shows no back arrow.
        QVERIFY(!findItem(page, "backButton")->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(findItems(page, "contactTile").size(), 2, kWait);
        // The remark names Анна; her own phone shows to her friend.
        QQuickItem* anna = findItems(page, "contactTile").last();
        QCOMPARE(findItem(anna, "contactName")->property("text").toString(),
                 QStringLiteral("安娜"));
        QCOMPARE(findItem(anna, "contactPhone")->property("text").toString(),
                 account_fixture::kAnnaPhone);
        clickItem(anna);
        QCOMPARE(pane().depth(), 1);
        // The profile is opened with what the list already knows, remark included, so it can show
        // the right name before it has loaded anything itself.
        const UserProfileArgs args =
            pane().pages().first().properties.value("args").value<UserProfileArgs>();
        QCOMPARE(args.userId, account_fixture::kAnnaId);
        QCOMPARE(args.remarkNameOrEmpty(), QStringLiteral("安娜"));
    }

    // Watches the row model while one remark changes. The change must arrive as a dataChanged for
    // that row, because a reset would make the view rebuild its rows.
    void aRemarkChangeTouchesOneRow()
    {
        signIn(account_fixture::kWangPhone);
        QQuickItem* page = load("ContactsPage.qml", {{"embedded", true}});
        QTRY_COMPARE_WITH_TIMEOUT(findItems(page, "contactTile").size(), 2, kWait);
        // Waits until the load has ended before the spies are attached, so a model change that
        // belongs to the load is not counted.
        QTRY_COMPARE_WITH_TIMEOUT(contacts().state().status(), ContactsStatus::loaded, kWait);
        auto* rows = stateOf<ContactsPageState>(page)->contacts();
        QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
        QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
        // The spaces around the remark are trimmed on the way: "  Em " ends up as "Em" in the
        // tile.
        waitForTask(contacts().updateRemark(account_fixture::kEmilyId, QStringLiteral("  Em ")));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
        // Adding the two counts checks both in one line: the sum is 0 only if there was neither a
        // reset nor a removal.
        QCOMPARE(reset.size() + removed.size(), 0);
        QTRY_COMPARE(findItem(findItems(page, "contactTile").first(), "contactName")
                         ->property("text")
                         .toString(),
                     QStringLiteral("Em"));
    }

    void thePendingBadgeCountsPendingRequests()
    {
        signIn(account_fixture::kAnnaPhone);
        // 王小明 is Anna's friend in the fixture. The friendship is ended before the page loads, or
        // the list would have a row and the empty view would not show.
        QVERIFY(as(account_fixture::kAnnaPhone, "DELETE",
                   QStringLiteral("/contacts/friends/") + account_fixture::kWangId)
                    .isOk());
        QQuickItem* page = load("ContactsPage.qml", {{"embedded", true}});
        // Emily's request waits: the page loads the requests once.
        QTRY_COMPARE_WITH_TIMEOUT(findItem(page, "pendingBadgeText")->property("text").toString(),
                                  QStringLiteral("1"), kWait);
        QVERIFY(findItem(page, "pendingBadge")->isVisible());
        // No friends: the empty view, whose button opens the people search.
        QTRY_VERIFY(findItem(page, "listEmpty")->isVisible());
        clickItem(findItem(page, "emptyActionButton"));
        QCOMPARE(pane().pages().first().source,
                 QUrl(QStringLiteral("qrc:/Varmesh/UserSearch/UserSearchPage.qml")));
    }

    // Accepting a request must also load the friend list, so that the new friend is there without
    // the contacts page having been opened.
    void acceptingARequestShowsTheNewFriendAtOnce()
    {
        signIn(account_fixture::kAnnaPhone);
        QQuickItem* page = load("FriendRequestsPage.qml", {{"embedded", true}});
        QVERIFY(!findItem(page, "backButton")->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(findItems(page, "requestTile").size(), 1, kWait);
        QQuickItem* tile = findItems(page, "requestTile").first();
        QCOMPARE(findItem(tile, "requesterName")->property("text").toString(),
                 QStringLiteral("Emily Carter"));
        // Still empty although Anna has a friend on the server: opening this page did not load the
        // list. This makes the check at the end meaningful.
        QVERIFY(contacts().state().contacts().isEmpty());
        clickItem(findItem(tile, "acceptButton"));
        QTRY_VERIFY(findItem(tile, "decidingSpinner")->isVisible());
        // It was the one request there, so its row leaves and the empty view takes over. `tile`
        // belongs to that row and is not used after this.
        QTRY_VERIFY_WITH_TIMEOUT(findItem(page, "listEmpty")->isVisible(), kWait);
        // Nothing else asked for the friend list: accepting did.
        QTRY_COMPARE_WITH_TIMEOUT(
            idsOf(contacts().state().contacts()),
            QStringList({account_fixture::kEmilyId, account_fixture::kWangId}), kWait);
    }

    // The request is rejected from another device while the page still shows it, so accepting it
    // here fails on the server. The row has to come back to a state in which the user can act
    // again.
    void aFailedDecisionKeepsTheRowAndSaysSo()
    {
        signIn(account_fixture::kAnnaPhone);
        QQuickItem* page = load("FriendRequestsPage.qml");
        QVERIFY(findItem(page, "backButton")->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(findItems(page, "requestTile").size(), 1, kWait);
        // Decided elsewhere in the meantime: this decision is refused.
        const QString requestId =
            container().read(friendRequestsProvider).state().requests().first().id;
        QVERIFY(as(account_fixture::kAnnaPhone, "POST",
                   QStringLiteral("/contacts/requests/%1/decision").arg(requestId),
                   {{"decision", "rejected"}})
                    .isOk());
        auto* state = stateOf<FriendRequestsPageState>(page);
        QSignalSpy toast(state, &FriendRequestsPageState::toastError);
        // Decides row 0 as accepted. The task is called directly instead of through the button, so
        // the test can wait for its end before counting the toasts.
        waitForTask(state->decide(0, true));
        QCOMPARE(toast.size(), 1);
        QCOMPARE(toast.first().first().toString(),
                 QStringLiteral("Request failed. Please try again later"));
        QQuickItem* tile = findItems(page, "requestTile").first();
        // The buttons return and the spinner goes, so the row is not left as if a decision were
        // still running.
        QTRY_VERIFY(findItem(tile, "acceptButton")->isVisible());
        QVERIFY(!findItem(tile, "decidingSpinner")->isVisible());
    }

    // Blocks from the profile and unblocks from the blacklist page, with both pages reading the
    // same blacklist notifier, so a change made in one has to show in the other.
    void blockAndUnblockFromTheProfileAndTheBlacklist()
    {
        signIn(account_fixture::kWangPhone);
        QQuickItem* profile =
            load("UserProfilePage.qml",
                 {{"args", QVariant::fromValue(profileOf(account_fixture::kEmilyId, "Emily"))},
                  {"embedded", true}});
        auto* state = stateOf<UserProfilePageState>(profile);
        QTRY_VERIFY_WITH_TIMEOUT(state->isFriend(), kWait);
        // Until the blacklist has loaded, "not blocked" would only mean "not known yet", so the
        // check below waits for it.
        QTRY_COMPARE_WITH_TIMEOUT(blacklist().state().status(), BlacklistStatus::loaded, kWait);
        QVERIFY(!state->isBlocked());

        // The task stops at its confirmation dialog. It is kept in a variable, because waiting for
        // it before the button is clicked would never end.
        QCoro::Task<void> blocking = state->toggleBlockTask(profile);
        QQuickItem* confirm = dialogItem("confirmButton");
        QVERIFY(confirm);
        clickItem(confirm);
        waitForTask(std::move(blocking));
        QVERIFY(state->isBlocked());
        QTRY_COMPARE_WITH_TIMEOUT(idsOf(blacklist().state().contacts()),
                                  QStringList{account_fixture::kEmilyId}, kWait);

        // The profile page's state is read again at the end of the test, so loading this second
        // page must not destroy the first.
        QQuickItem* page = load("BlacklistPage.qml", {{"embedded", true}});
        QTRY_COMPARE_WITH_TIMEOUT(findItems(page, "blockedTile").size(), 1, kWait);
        QQuickItem* tile = findItems(page, "blockedTile").first();
        QCOMPARE(findItem(tile, "blockedName")->property("text").toString(),
                 QStringLiteral("Emily Carter"));
        auto* blacklistState = stateOf<BlacklistPageState>(page);
        // Cancelled: nothing is sent.
        QCoro::Task<void> cancelled = blacklistState->unblockTask(0, page);
        QQuickItem* cancel = dialogItem("confirmCancelButton");
        QVERIFY(cancel);
        // The dialog has to name the person, as the row index passed to the task says nothing to
        // the user.
        QVERIFY(dialogItem("confirmText")->property("text").toString().contains("Emily Carter"));
        clickItem(cancel);
        waitForTask(std::move(cancelled));
        // The row is still there, so cancelling ended the task without unblocking.
        QCOMPARE(findItems(page, "blockedTile").size(), 1);
        // Confirmed: the row leaves, and the profile follows.
        QCoro::Task<void> unblocking = blacklistState->unblockTask(0, page);
        clickItem(dialogItem("confirmButton"));
        waitForTask(std::move(unblocking));
        // Emily was the one blocked contact, so the empty view shows as soon as her row has left.
        QTRY_VERIFY(findItem(page, "listEmpty")->isVisible());
        QVERIFY(!state->isBlocked());
    }

    // Leaves one blacklist entry and one recent search behind under the first account, signs out,
    // and checks that the second account finds neither in the state or on the pages.
    void theNextAccountSeesNoBlacklistAndNoRecentSearches()
    {
        signIn(account_fixture::kWangPhone);
        // The id is the only field set before the contact is added to the blacklist.
        Contact emily;
        emily.id = account_fixture::kEmilyId;
        QVERIFY(waitForTask(blacklist().addToBlacklist(emily)));
        waitForTask(container().read(userSearchProvider).search(account_fixture::kAnnaPhone));
        QCOMPARE(container().read(recentSearchProvider).state().size(), 1);
        waitForTask(m_app->auth().signOut());
        // Compared with a newly made state, so the status has to be reset as well as the contacts.
        // A status left at loaded would pass an empty list off as the next account's answer.
        QCOMPARE(blacklist().state(), BlacklistState());
        QVERIFY(container().read(recentSearchProvider).state().isEmpty());

        signIn(account_fixture::kAnnaPhone);
        QQuickItem* page = load("BlacklistPage.qml", {{"embedded", true}});
        // An empty page could also mean that nothing has loaded yet, so the loaded status is
        // waited for first.
        QTRY_COMPARE_WITH_TIMEOUT(blacklist().state().status(), BlacklistStatus::loaded, kWait);
        QVERIFY(findItem(page, "listEmpty")->isVisible());
        QCOMPARE(findItems(page, "blockedTile").size(), 0);
        QQuickItem* search =
            m_app->host->load(QUrl(QStringLiteral("qrc:/Varmesh/UserSearch/UserSearchPage.qml")),
                              {{"embedded", true}});
        QVERIFY(search && m_app->host->show());
        QTRY_VERIFY(findItem(search, "recentCleared")->isVisible());
        QCOMPARE(findItems(search, "recentTile").size(), 0);
    }

    // An empty or failed friend list does not prove that a friendship has ended. The profile must
    // keep its last certain answer through a refresh and an error, and drop it when a loaded list
    // lacks the friend.
    void aFriendStaysAFriendWhileTheListReloads()
    {
        signIn(account_fixture::kWangPhone);
        QQuickItem* page =
            load("UserProfilePage.qml",
                 {{"args", QVariant::fromValue(profileOf(account_fixture::kAnnaId, "Anna"))},
                  {"embedded", true}});
        auto* state = stateOf<UserProfilePageState>(page);
        QTRY_VERIFY_WITH_TIMEOUT(state->isFriend(), kWait);
        QCOMPARE(state->displayName(), QStringLiteral("安娜"));
        // With a remark as the main name, the nickname moves to a line of its own.
        QCOMPARE(state->nicknameLine(), QStringLiteral("Nickname: Анна Смирнова"));
        QCOMPARE(findItem(page, "profileActionLabel")->property("text").toString(),
                 QStringLiteral("Send message"));

        // Pulled to refresh: the list is empty until the load ends.
        contacts().refresh();
        // Checked without a wait: refresh() has emptied the list by the time it returns, and this
        // is the moment at which the profile could wrongly lose the friend.
        QCOMPARE(contacts().state().contacts().size(), 0);
        QVERIFY(state->isFriend());
        QCOMPARE(state->displayName(), QStringLiteral("安娜"));
        // The first reload has to end before the fault below is added, or it could be the one to
        // fail.
        QTRY_COMPARE_WITH_TIMEOUT(contacts().state().status(), ContactsStatus::loaded, kWait);

        // A reload that fails.
        QVERIFY(m_app->dev
                    .dev("POST", "/__dev/faults",
                         {{"method", "GET"},
                          {"path", "/api/app/v1/contacts/friends"},
                          {"status", 500},
                          {"code", "INTERNAL_ERROR"}})
                    .isOk());
        // This load meets the fault and has to use it up, as the load at the end of the test must
        // succeed.
        contacts().refresh();
        QTRY_COMPARE_WITH_TIMEOUT(contacts().state().status(), ContactsStatus::error, kWait);
        QVERIFY(state->isFriend());
        QCOMPARE(findItem(page, "profileActionLabel")->property("text").toString(),
                 QStringLiteral("Send message"));

        // Only a loaded list without her ends it.
        QVERIFY(as(account_fixture::kAnnaPhone, "DELETE",
                   QStringLiteral("/contacts/friends/") + account_fixture::kWangId)
                    .isOk());
        // Anna ended the friendship from her side, and 王小明's list, loaded again here, no longer
        // holds her.
        waitForTask(contacts().loadContacts());
        QVERIFY(!state->isFriend());
        QCOMPARE(findItem(page, "profileActionLabel")->property("text").toString(),
                 QStringLiteral("Add friend"));
    }

    void aProfileShowsTheUserAsTheBackendNamesThem()
    {
        // A contact card's nickname is the sender's choice: the profile reads the real one.
        signIn(account_fixture::kAnnaPhone);
        QQuickItem* page =
            load("UserProfilePage.qml",
                 {{"args", QVariant::fromValue(profileOf(account_fixture::kEmilyId, "Boss 🙂"))},
                  {"embedded", true}});
        auto* state = stateOf<UserProfilePageState>(page);
        // The name passed in is replaced once the profile has loaded: "Boss 🙂" becomes "Emily
        // Carter".
        QTRY_COMPARE_WITH_TIMEOUT(state->displayName(), QStringLiteral("Emily Carter"), kWait);
        QVERIFY(!state->isFriend());
        // Empty, since there is no remark and the main name already is the nickname.
        QCOMPARE(state->nicknameLine(), QString());
        QCOMPARE(findItem(page, "profileAvatarInitial")->property("text").toString(),
                 QStringLiteral("E"));
        QCOMPARE(state->idLine(), QStringLiteral("ID: u1000003"));
    }

    // Opened without `embedded`, so the back arrow shows. On one's own profile the menu and the
    // action cell are hidden, as one cannot befriend or block oneself.
    void theOwnProfileOffersOnlyTheIdCopy()
    {
        signIn(account_fixture::kAnnaPhone);
        QQuickItem* page =
            load("UserProfilePage.qml",
                 {{"args", QVariant::fromValue(profileOf(account_fixture::kAnnaId, "Анна"))}});
        QVERIFY(findItem(page, "backButton")->isVisible());
        QVERIFY(!findItem(page, "moreButton")->isVisible());
        QVERIFY(!findItem(page, "profileActionCell")->isVisible());
        auto* state = stateOf<UserProfilePageState>(page);
        QSignalSpy copied(state, &UserProfilePageState::toastSuccess);
        clickItem(findItem(page, "copyIdButton"));
        QCOMPARE(copied.size(), 1);
        QCOMPARE(copied.first().first().toString(), QStringLiteral("User ID copied"));
    }

    // `typed` is what is put in the dialog and `sent` is what the other user must receive.
    void addingAFriendSendsTheMessageOnce_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("the message typed, trimmed") << "  Hi, it's Anna "
                                                    << "Hi, it's Anna";
        QTest::newRow("blank: the default") << "   "
                                            << "Add friend";
    }

    void addingAFriendSendsTheMessageOnce()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        signIn(account_fixture::kAnnaPhone);
        // The two are friends in the fixture, so the friendship has to end before a request can be
        // sent.
        QVERIFY(as(account_fixture::kAnnaPhone, "DELETE",
                   QStringLiteral("/contacts/friends/") + account_fixture::kWangId)
                    .isOk());
        QQuickItem* page =
            load("UserProfilePage.qml",
                 {{"args", QVariant::fromValue(profileOf(account_fixture::kWangId, "Wang"))},
                  {"embedded", true}});
        auto* state = stateOf<UserProfilePageState>(page);
        QTRY_COMPARE_WITH_TIMEOUT(state->displayName(), QStringLiteral("王小明"), kWait);
        QSignalSpy success(state, &UserProfilePageState::toastSuccess);
        // The same request is sent twice to the same person. The second one finds the first still
        // pending on the server, and the user must be told the same thing both times.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QCoro::Task<void> adding = state->addFriendTask(page);
            QQuickItem* field = dialogItem("dialogTextField");
            QVERIFY(field);
            QCOMPARE(field->property("text").toString(), QStringLiteral("Add friend"));
            // Replaces the default message the dialog opens with, which is checked just above on
            // both rounds.
            field->setProperty("text", typed);
            clickItem(dialogItem("textConfirmButton"));
            waitForTask(std::move(adding));
            // The flag must be down again after each round, whatever the server answered.
            QVERIFY(!state->addingFriend());
        }
        // The second request met the pending first one: still "sent".
        QCOMPARE(success.size(), 2);
        QCOMPARE(success.last().first().toString(), QStringLiteral("Friend request sent"));
        // Read as the receiver, since what counts is what reached the other side: one request,
        // with the message trimmed or replaced by the default.
        const auto incoming =
            as(account_fixture::kWangPhone, "GET", QStringLiteral("/contacts/requests/incoming"));
        const QJsonArray items = incoming.data().value("items").toArray();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().toObject().value("message").toString(), sent);
    }

    // Holds the friend list back by 3000 ms, so the profile offers "Add friend" to someone who is
    // a friend already. The server's refusal must then correct the page instead of showing as an
    // error.
    void alreadyFriendsTurnsTheProfileIntoAFriendsOne()
    {
        signIn(account_fixture::kAnnaPhone);
        // 王小明 is her friend, but the friend list is slow to come.
        QVERIFY(m_app->dev
                    .dev("POST", "/__dev/faults",
                         {{"method", "GET"},
                          {"path", "/api/app/v1/contacts/friends"},
                          {"delay_ms", 3000}})
                    .isOk());
        QQuickItem* page =
            load("UserProfilePage.qml",
                 {{"args", QVariant::fromValue(profileOf(account_fixture::kWangId, "Wang"))},
                  {"embedded", true}});
        auto* state = stateOf<UserProfilePageState>(page);
        QVERIFY(!state->isFriend());
        QCOMPARE(findItem(page, "profileActionLabel")->property("text").toString(),
                 QStringLiteral("Add friend"));
        QSignalSpy info(state, &UserProfilePageState::toastInfo);
        QCoro::Task<void> adding = state->addFriendTask(page);
        // The message is left as the dialog proposes it, as its text plays no part here.
        clickItem(dialogItem("textConfirmButton"));
        waitForTask(std::move(adding));
        QCOMPARE(info.size(), 1);
        QCOMPARE(info.first().first().toString(), QStringLiteral("Already a friend"));
        // kWait is longer than the 3000 ms delay, so this also holds if the answer comes only with
        // the friend list.
        QTRY_VERIFY_WITH_TIMEOUT(state->isFriend(), kWait);
        QCOMPARE(findItem(page, "profileActionLabel")->property("text").toString(),
                 QStringLiteral("Send message"));
    }

    // Sets a remark and then clears it, and checks the names on the profile both times. After the
    // first change the shared friend list is checked too, since other pages take the name from
    // there.
    void aRemarkRenamesTheFriendEverywhere()
    {
        signIn(account_fixture::kWangPhone);
        QQuickItem* page =
            load("UserProfilePage.qml",
                 {{"args", QVariant::fromValue(profileOf(account_fixture::kEmilyId, "Emily"))},
                  {"embedded", true}});
        auto* state = stateOf<UserProfilePageState>(page);
        QTRY_VERIFY_WITH_TIMEOUT(state->isFriend(), kWait);
        QCoro::Task<void> saving = state->editRemarkTask(page);
        QQuickItem* field = dialogItem("dialogTextField");
        QVERIFY(field);
        // The limit is set on the field itself, so a longer remark cannot be typed.
        QCOMPARE(field->property("maximumLength").toInt(), 64);
        field->setProperty("text", QStringLiteral("  Эмили  "));
        clickItem(dialogItem("textConfirmButton"));
        waitForTask(std::move(saving));
        QCOMPARE(state->displayName(), QStringLiteral("Эмили"));
        QCOMPARE(state->nicknameLine(), QStringLiteral("Nickname: Emily Carter"));
        QCOMPARE(contacts().state().remarkForUserId(account_fixture::kEmilyId),
                 std::optional<QString>(QStringLiteral("Эмили")));
        // A blank remark clears it.
        saving = state->editRemarkTask(page);
        // Three spaces trim to nothing, which removes the remark instead of storing a blank name.
        dialogItem("dialogTextField")->setProperty("text", QStringLiteral("   "));
        clickItem(dialogItem("textConfirmButton"));
        waitForTask(std::move(saving));
        QCOMPARE(state->displayName(), QStringLiteral("Emily Carter"));
        // With the remark gone the nickname is the main name again, so its extra line goes away.
        QCOMPARE(state->nicknameLine(), QString());
    }

    void deletingAFriendClosesTheProfile()
    {
        signIn(account_fixture::kWangPhone);
        // The profile is put in the pane as well as loaded in the window with the same properties,
        // so that deleting has a pane entry to close.
        pane().show(contacts_pages::userProfilePanePage(profileOf(account_fixture::kEmilyId, "E")));
        QQuickItem* page = load("UserProfilePage.qml", pane().pages().first().properties);
        auto* state = stateOf<UserProfilePageState>(page);
        QTRY_VERIFY_WITH_TIMEOUT(state->isFriend(), kWait);
        QVERIFY(!findItem(page, "backButton")->isVisible());
        QCoro::Task<void> deleting = state->deleteFriendTask(page);
        QVERIFY(dialogItem("confirmText")
                    ->property("text")
                    .toString()
                    .contains(QStringLiteral("\"Emily Carter\"")));
        clickItem(dialogItem("confirmButton"));
        waitForTask(std::move(deleting));
        // The profile was the pane's one entry, so closing it leaves the pane empty.
        QCOMPARE(pane().depth(), 0);
        // The deleted friend also leaves the shared list, where Anna is the one who remains.
        QTRY_COMPARE_WITH_TIMEOUT(idsOf(contacts().state().contacts()),
                                  QStringList{account_fixture::kAnnaId}, kWait);
    }

    void theSearchPageFindsAndOpensTheProfileOverTheWindow()
    {
        signIn(account_fixture::kWangPhone);
        QQuickItem* page =
            m_app->host->load(QUrl(QStringLiteral("qrc:/Varmesh/UserSearch/UserSearchPage.qml")),
                              {{"embedded", true}});
        QVERIFY(page && m_app->host->show());
        QVERIFY(!findItem(page, "backButton")->isVisible());
        QTRY_VERIFY(findItem(page, "userSearchHint")->isVisible());
        QQuickItem* field = findItem(page, "searchField");
        // The spaces around the number and between its groups must not keep the search from
        // finding it.
        field->setProperty("text", QStringLiteral(" 202 555 0123 "));
        QVERIFY(findItem(page, "clearButton")->isVisible());
        clickItem(findItem(page, "searchButton"));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(page, "resultCard")->isVisible(), kWait);
        QCOMPARE(findItem(page, "resultName")->property("text").toString(),
                 QStringLiteral("Emily Carter"));
        QCOMPARE(findItem(page, "resultId")->property("text").toString(),
                 QStringLiteral("ID: u1000003"));
        clickItem(findItem(page, "resultCard"));
        AppRouter& router = container().read(appRouterProvider);
        // The result opens as a route over the window and not in the detail pane.
        QCOMPARE(router.location(), QStringLiteral("/user-profile"));
        // The search page was embedded, but the profile it opens is not, so the profile needs its
        // own back arrow.
        QCOMPARE(router.rootNavigator()->pages().last().properties.value("embedded"),
                 QVariant(false));
        // Cleared: the hint and the recent search.
        clickItem(findItem(page, "clearButton"));
        QTRY_VERIFY(findItem(page, "userSearchHint")->isVisible());
        // The search that found Emily was stored, and it is listed once the field is empty again.
        QTRY_COMPARE(findItems(page, "recentTile").size(), 1);
        // The length is compared and not the text, so the test does not depend on the moment at
        // which it runs.
        QCOMPARE(findItem(findItems(page, "recentTile").first(), "recentTime")
                     ->property("text")
                     .toString()
                     .size(),
                 5);
        clickItem(findItem(page, "clearRecentButton"));
        QTRY_VERIFY(findItem(page, "recentCleared")->isVisible());
    }
};

// Makes the main function that runs the slots above. The moc file is included after it because a
// class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(ContactsPagesTest)
#include "tst_contacts_pages.moc"
