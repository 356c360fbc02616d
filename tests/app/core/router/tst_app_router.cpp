/*
 * Checks how the program moves between pages: which locations a session status allows, how the
 * extra objects passed along with a route are stored and restored, and what the router then shows.
 * The redirect and the extra codec are first tested alone as plain functions. The navigation tests
 * then build a fresh AppRouter from a route table, the redirect for one AuthStatus and the codec,
 * drive it with calls such as go, push, replace and pop, and read back the location, the branch
 * and the root navigator's pages. Pages are compared by key, source and properties.
 */
#include "composition/app_router_extra_codec.h"
#include "composition/app_router_redirect.h"
#include "composition/app_routes.h"
#include "core/router/app_router.h"
#include "features/chat/models/chat_history_search_args.h"
#include "features/chat/models/chat_page_args.h"
#include "features/chat/presentation/chat_pane_page.h"
#include "features/chat_history/presentation/chat_history_pages.h"
#include "features/chat_info/presentation/chat_info_pages.h"
#include "features/contacts/models/contact.h"
#include "features/contacts/models/user_profile_args.h"
#include "features/contacts/presentation/contacts_pages.h"
#include "features/favorites/presentation/favorites_pane.h"
#include "features/user_search/presentation/user_search_routes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Writes expected and stored values as JSON. Text that does not parse gives an empty map and no
// error, so a typo in a row shows up only as a failed comparison.
QVariant map(const char* json)
{
    return QJsonDocument::fromJson(json).object().toVariantMap();
}

// The keys run from the bottom page to the top one, so the shell comes first when it is there and
// last() is the visible page.
QStringList keysOf(const RouterNavigator& navigator)
{
    QStringList keys;
    for (const RoutePage& page : navigator.pages()) {
        keys.append(page.key);
    }
    return keys;
}

// All routes made here share one page URL, so tests have to tell their pages apart by key.
// `parent` is the path of the route that lies beneath this one.
RouteDefinition plain(const char* path, const char* parent = "")
{
    return RouteDefinition{QLatin1String(path), -1, QLatin1String(parent),
                           RouteDefinition::plainPage(QUrl(QStringLiteral("qrc:/Page.qml")))};
}

// The program's table (with its routes that need a ChatTarget extra), a branch, a child route of
// it, a nested child and a parameter.
QList<RouteDefinition> testRoutes()
{
    // The added routes name /profile and /learn as parents, which have to come from the program's
    // own table.
    QList<RouteDefinition> routes = appRoutes();
    routes.append(plain("/profile/edit", "/profile"));
    routes.append(plain("/profile/account-password", "/profile"));
    routes.append(plain("/profile/account-password/change", "/profile/account-password"));
    // The page is keyed by the whole matched location, so two scenarios count as two different
    // pages although they share a source.
    routes.append(RouteDefinition{
        QStringLiteral("/learn/:scenarioId"), -1, QStringLiteral("/learn"),
        [](const RouteMatch& match) {
            return RoutePage{QUrl(QStringLiteral("qrc:/Scenario.qml")),
                             {{QStringLiteral("scenarioId"),
                               match.pathParameters.value(QStringLiteral("scenarioId"))}},
                             match.location};
        }});
    return routes;
}

} // namespace

// Qt Test keeps its table columns as metatypes, so these two types have to be declared for
// addColumn and QFETCH. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(RoutePage)

// The redirect, the extra codec and navigation between the root navigator and the shell.
class AppRouterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void redirect_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<AuthStatus>("status");
        QTest::addColumn<std::optional<QString>>("target");

        // An empty target means that the location is left as it is.
        const std::optional<QString> none;
        const std::optional<QString> login = QStringLiteral("/login");
        const std::optional<QString> home = QStringLiteral("/");
        // While the session is still loading nothing is redirected, so neither a private nor a
        // public page is left before the status is known.
        QTest::newRow("loading never redirects") << "/chat" << AuthStatus::loading << none;
        QTest::newRow("loading on a public page") << "/login" << AuthStatus::loading << none;
        QTest::newRow("signed out, private") << "/" << AuthStatus::unauthenticated << login;
        QTest::newRow("signed out, nested")
            << "/profile/edit" << AuthStatus::unauthenticated << login;
        QTest::newRow("signed out, login") << "/login" << AuthStatus::unauthenticated << none;
        QTest::newRow("signed out, register") << "/register" << AuthStatus::unauthenticated << none;
        QTest::newRow("signed out, forgot")
            << "/forgot-password" << AuthStatus::unauthenticated << none;
        QTest::newRow("signed out, web view") << "/webview" << AuthStatus::unauthenticated << none;
        // Public paths are compared exactly: with a slash at the end, "/login/" counts as private
        // and leads to the login page.
        QTest::newRow("signed out, look-alike")
            << "/login/" << AuthStatus::unauthenticated << login;
        QTest::newRow("signed in, login") << "/login" << AuthStatus::authenticated << home;
        // The web view is reachable only while signed out; for a signed-in user it counts as a
        // public page like login and leads home.
        QTest::newRow("signed in, web view") << "/webview" << AuthStatus::authenticated << home;
        QTest::newRow("signed in, private") << "/chat" << AuthStatus::authenticated << none;
        QTest::newRow("signed in, home") << "/" << AuthStatus::authenticated << none;
    }

    void redirect()
    {
        QFETCH(QString, location);
        QFETCH(AuthStatus, status);
        // QTEST compares the result with the row's "target" column, so the column name here must
        // match the one declared in redirect_data.
        QTEST(app_router_redirect::redirectFor(location, status), "target");
    }

    void encode()
    {
        const ChatTarget target{ChatKind::workGroup, QStringLiteral("g1"), QStringLiteral("Team")};
        // A bare target is written without a "type" key; decoding recognises it by its "kind".
        QCOMPARE(app_router_extra_codec::encode(QVariant::fromValue(target)),
                 map(R"({"kind":"workGroup","id":"g1","title":"Team"})"));
        // Page arguments carry a "type" mark and nest the target in the same form it has on its
        // own.
        QCOMPARE(app_router_extra_codec::encode(
                     QVariant::fromValue(ChatPageArgs{target, QStringLiteral("m1")})),
                 map(R"({"type":"chatPageArgs","target":{"kind":"workGroup","id":"g1",
                          "title":"Team"},"locateMessageId":"m1"})"));
        QCOMPARE(app_router_extra_codec::encode(QVariant::fromValue(
                     ChatHistorySearchArgs{target, ChatHistorySearchCategory::cards})),
                 map(R"({"target":{"kind":"workGroup","id":"g1","title":"Team"},
                          "category":"cards"})"));
        // Values that are none of the program's own types pass through unchanged.
        QCOMPARE(app_router_extra_codec::encode(QStringLiteral("text")), QVariant("text"));
        QCOMPARE(app_router_extra_codec::encode(QVariantList{1, 2}), QVariant(QVariantList{1, 2}));
    }

    void decode_data()
    {
        QTest::addColumn<QVariant>("stored");
        // Holds the metatype name that the decoded value must report. An empty name stands for an
        // invalid QVariant.
        QTest::addColumn<QString>("type");

        QTest::newRow("one-to-one target") << map(R"({"kind":"c2c","id":"u1"})") << "ChatTarget";
        // The kind alone is enough: a missing id or title does not stop the map from becoming a
        // target.
        QTest::newRow("work-group target") << map(R"({"kind":"workGroup"})") << "ChatTarget";
        QTest::newRow("another kind stays a map")
            << map(R"({"kind":"group","id":"g1"})") << "QVariantMap";
        // "kind" is looked at first, so a map that carries both marks becomes a target and its
        // "type" has no effect.
        QTest::newRow("kind before type")
            << map(R"({"kind":"c2c","type":"chatPageArgs"})") << "ChatTarget";
        QTest::newRow("page args") << map(R"({"type":"chatPageArgs"})") << "ChatPageArgs";
        // Search arguments have no mark of their own and are known by having both a target and a
        // category. A category the program does not know, here "x", does not prevent decoding.
        QTest::newRow("search args")
            << map(R"({"target":{"id":"u1"},"category":"x"})") << "ChatHistorySearchArgs";
        QTest::newRow("target alone stays a map") << map(R"({"target":{}})") << "QVariantMap";
        // The id is a number where a text is expected. The map is then handed on whole, not turned
        // into a target with a blank id.
        QTest::newRow("unreadable target stays a map")
            << map(R"({"kind":"c2c","id":7})") << "QVariantMap";
        QTest::newRow("unreadable page args stay a map")
            << map(R"({"type":"chatPageArgs","locateMessageId":3})") << "QVariantMap";
        QTest::newRow("text") << QVariant(QStringLiteral("c2c")) << "QString";
        QTest::newRow("nothing") << QVariant() << "";
    }

    void decode()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, type);
        const QVariant decoded = app_router_extra_codec::decode(stored);
        QCOMPARE(QString::fromLatin1(decoded.metaType().name()), type);
        // Values that stay as they are must also be equal to the input. For the decoded types this
        // test looks only at the type; roundTripKeepsTheValues compares the contents.
        if (type == QLatin1String("QVariantMap") || type == QLatin1String("QString")) {
            QCOMPARE(decoded, stored);
        }
    }

    void roundTripKeepsTheValues()
    {
        const ChatPageArgs args{ChatTarget{ChatKind::c2c, "u2", "Anna"}, QStringLiteral("m9")};
        const QVariant decoded = app_router_extra_codec::decode(
            app_router_extra_codec::encode(QVariant::fromValue(args)));
        QCOMPARE(decoded.value<ChatPageArgs>(), args);
        // The title is checked on its own, so the test does not depend on whether comparing two
        // targets takes the title into account.
        QCOMPARE(decoded.value<ChatPageArgs>().target.title, QStringLiteral("Anna"));
    }

    void startsAtHomeAndFollowsTheSession()
    {
        AppRouter router(testRoutes(), app_router_redirect::forStatus(AuthStatus::loading),
                         app_router_extra_codec::codec());
        // With the status still loading there is no redirect, so the router stays at its starting
        // location.
        QCOMPARE(router.location(), QStringLiteral("/"));
        // Home lives inside the shell, so the root navigator holds the shell page and nothing
        // else.
        QCOMPARE(keysOf(*router.rootNavigator()), QStringList{AppRouter::kShellPageKey});

        // refresh applies the new redirect to the current location: "/" is private, so signing out
        // of it leads to /login.
        router.refresh(app_router_redirect::forStatus(AuthStatus::unauthenticated));
        QCOMPARE(router.location(), QStringLiteral("/login"));
        // The login page takes the shell's place and does not lie on top of it, so there is no way
        // back into the signed-in pages.
        QCOMPARE(keysOf(*router.rootNavigator()), QStringList{"/login"});

        router.refresh(app_router_redirect::forStatus(AuthStatus::authenticated));
        QCOMPARE(router.location(), QStringLiteral("/"));
        QCOMPARE(router.branchIndex(), 0);

        // go builds the chain of parents as well. /profile picks branch 3 in the shell, and the
        // two pages below it are stacked on the root navigator, which makes three keys.
        router.go(QStringLiteral("/profile/account-password/change"));
        QCOMPARE(router.branchIndex(), 3);
        QCOMPARE(keysOf(*router.rootNavigator()),
                 (QStringList{AppRouter::kShellPageKey, "/profile/account-password",
                              "/profile/account-password/change"}));

        // Signing out clears the nested pages too, wherever the user happened to be.
        router.refresh(app_router_redirect::forStatus(AuthStatus::unauthenticated));
        QCOMPARE(router.location(), QStringLiteral("/login"));
    }

    void signedInUsersStayOffPublicPages()
    {
        AppRouter router(testRoutes(), app_router_redirect::forStatus(AuthStatus::authenticated),
                         app_router_extra_codec::codec());
        // The redirect looks at the path without its query, so the web view is recognised even
        // with a url parameter attached.
        router.go(QStringLiteral("/webview?url=https%3A%2F%2Fexample.com"));
        QCOMPARE(router.location(), QStringLiteral("/"));

        // The status must change before the second go, or the web view would be redirected home
        // again.
        router.refresh(app_router_redirect::forStatus(AuthStatus::unauthenticated));
        router.go(QStringLiteral("/webview?url=https%3A%2F%2Fexample.com%2Fa&titleKey=terms"));
        const RoutePage page = router.rootNavigator()->pages().last();
        QCOMPARE(page.key, QStringLiteral("webview_https://example.com/a"));
        QCOMPARE(page.properties.value("url").toString(), QStringLiteral("https://example.com/a"));
        QCOMPARE(page.properties.value("titleKey").toString(), QStringLiteral("terms"));
    }

    void chatRouteTakesATargetOrPageArguments_data()
    {
        QTest::addColumn<QVariant>("extra");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("locate");

        // The expected key is the target's conversation id. A work group with id "grp_1" gives
        // "group_grp_1", and a one-to-one chat with "anna" gives "c2c_anna".
        const ChatTarget group{ChatKind::workGroup, QStringLiteral("grp_1"), QStringLiteral("T")};
        ChatPageArgs args;
        args.target = ChatTarget{ChatKind::c2c, QStringLiteral("anna"), QStringLiteral("Anna")};
        args.locateMessageId = QStringLiteral("m7");
        QTest::newRow("target") << QVariant::fromValue(group) << "group_grp_1"
                                << "";
        QTest::newRow("page arguments") << QVariant::fromValue(args) << "c2c_anna"
                                        << "m7";
        // Without a usable extra the route shows the empty page, keyed by its location. The next
        // row shows that a plain text is not taken for a chat id.
        QTest::newRow("no extra: empty page") << QVariant() << "/chat"
                                              << "";
        QTest::newRow("another extra: empty page") << QVariant(QStringLiteral("anna")) << "/chat"
                                                   << "";
    }

    void chatRouteTakesATargetOrPageArguments()
    {
        QFETCH(QVariant, extra);
        QFETCH(QString, key);
        QFETCH(QString, locate);
        AppRouter router(testRoutes(), app_router_redirect::forStatus(AuthStatus::authenticated),
                         app_router_extra_codec::codec());
        // The empty callback says that the opener does not want a result.
        router.push(QStringLiteral("/chat"), extra, AppRouter::ResultCallback());
        const RoutePage page = router.rootNavigator()->pages().last();
        QCOMPARE(page.key, key);
        // The two empty-page rows use "/chat" as their key, which is how the test picks the checks
        // that apply.
        if (key != QLatin1String("/chat")) {
            QCOMPARE(page.source, QUrl(QStringLiteral("qrc:/Varmesh/Chat/ChatPage.qml")));
            QCOMPARE(page.properties.value("target").value<ChatTarget>().conversationId(), key);
            QCOMPARE(page.properties.value("locateMessageId").toString(), locate);
            QCOMPARE(page.properties.value("embedded").toBool(), false);
        } else {
            QCOMPARE(page.source, QUrl(QStringLiteral("qrc:/Varmesh/Router/EmptyPage.qml")));
        }
    }

    void friendRequestsRouteShowsItsPage()
    {
        AppRouter router(testRoutes(), app_router_redirect::forStatus(AuthStatus::authenticated),
                         app_router_extra_codec::codec());
        router.push(QStringLiteral("/friend-requests"), {}, AppRouter::ResultCallback());
        // A pushed route becomes the current location, although it was opened on top of another
        // page.
        QCOMPARE(router.location(), QStringLiteral("/friend-requests"));
        QCOMPARE(router.rootNavigator()->pages().last().source,
                 QUrl(QStringLiteral("qrc:/Varmesh/Contacts/FriendRequestsPage.qml")));
    }

    void routesBuildTheirPagesFromTheirArguments()
    {
        AppRouter router(testRoutes(), app_router_redirect::forStatus(AuthStatus::authenticated),
                         app_router_extra_codec::codec());
        // The path segment arrives decoded, with %20 turned into a space. The parent /learn
        // selects branch 1 while the scenario page goes onto the root navigator.
        router.go(QStringLiteral("/learn/greetings%20one"));
        QCOMPARE(router.branchIndex(), 1);
        QCOMPARE(router.rootNavigator()->pages().last().properties.value("scenarioId"),
                 QVariant(QStringLiteral("greetings one")));

        const ChatTarget target{ChatKind::c2c, QStringLiteral("u2"), QStringLiteral("Anna")};
        router.push(QStringLiteral("/chat-info"), QVariant::fromValue(target));
        QCOMPARE(
            router.rootNavigator()->pages().last().properties.value("target").value<ChatTarget>(),
            target);

        // The same extra written by QML as a plain object.
        router.go(QStringLiteral("/chat-info"), map(R"({"kind":"c2c","id":"u3","title":"E"})"));
        // The map has become a ChatTarget by the time the page is built, so QML can pass a plain
        // object where C++ passes the type.
        QCOMPARE(router.rootNavigator()
                     ->pages()
                     .last()
                     .properties.value("target")
                     .value<ChatTarget>()
                     .id,
                 QStringLiteral("u3"));

        // The extra belongs to a single navigation. Going to the same route without one must not
        // reuse the target from before.
        router.go(QStringLiteral("/chat-info"));
        QCOMPARE(router.rootNavigator()->pages().last().source,
                 QUrl(QStringLiteral("qrc:/Varmesh/Router/EmptyPage.qml")));
    }

    void pushAndPopHandBackTheResult()
    {
        AppRouter router(testRoutes(), app_router_redirect::forStatus(AuthStatus::authenticated),
                         app_router_extra_codec::codec());
        router.go(QStringLiteral("/profile"));
        // A value that no page hands back, so the test can tell a callback that never ran from one
        // that got an empty result.
        QVariant handedBack = QStringLiteral("nothing yet");
        router.push(QStringLiteral("/profile/edit"), {},
                    [&handedBack](const QVariant& result) { handedBack = result; });
        QCOMPARE(router.location(), QStringLiteral("/profile/edit"));
        QVERIFY(router.canPop());

        router.pop(QStringLiteral("saved"));
        // The callback has run by the time pop returns; no event loop is needed in between.
        QCOMPARE(handedBack, QVariant(QStringLiteral("saved")));
        QCOMPARE(router.location(), QStringLiteral("/profile"));
        QVERIFY(!router.canPop());
        // With nothing left to pop the call has no effect: the last page stays.
        router.pop();
        QCOMPARE(router.location(), QStringLiteral("/profile"));
    }

    void replaceHandsTheOpenerTheNewPagesResult()
    {
        AppRouter router(testRoutes(), app_router_redirect::forStatus(AuthStatus::authenticated),
                         app_router_extra_codec::codec());
        router.go(QStringLiteral("/"));
        QVariant handedBack = QStringLiteral("nothing yet");
        router.push(QStringLiteral("/work-group/create"), {},
                    [&handedBack](const QVariant& result) { handedBack = result; });
        const ChatTarget group{ChatKind::workGroup, QStringLiteral("g1"), QStringLiteral("Team")};
        // The chat takes the place of the create page, so the depth stays 2: the shell and one
        // page above it.
        router.replace(QStringLiteral("/chat"), QVariant::fromValue(group));
        QCOMPARE(router.location(), QStringLiteral("/chat"));
        QCOMPARE(router.rootNavigator()->depth(), 2);
        QCOMPARE(keysOf(*router.rootNavigator()).last(), group.conversationId());
        // Being replaced is not an answer. The opener's callback passes to the new page and stays
        // uncalled until that page is popped.
        QCOMPARE(handedBack, QVariant(QStringLiteral("nothing yet")));

        router.pop(QStringLiteral("done"));
        QCOMPARE(handedBack, QVariant(QStringLiteral("done")));
        QCOMPARE(router.location(), QStringLiteral("/"));

        // Nothing to replace: the page goes on top.
        router.replace(QStringLiteral("/chat-report"), QVariant::fromValue(group));
        QCOMPARE(router.location(), QStringLiteral("/chat-report"));
        // Only the shell was left, and it is not replaced: the depth grows from 1 to 2.
        QCOMPARE(router.rootNavigator()->depth(), 2);
    }

    void branchesKeepTheirHistory()
    {
        AppRouter router(testRoutes(), app_router_redirect::forStatus(AuthStatus::authenticated),
                         app_router_extra_codec::codec());
        router.go(QStringLiteral("/translate"));
        router.goBranch(0);
        QCOMPARE(router.location(), QStringLiteral("/"));
        // A branch that has not been visited yet opens at its own first location.
        router.goBranch(1);
        QCOMPARE(router.location(), QStringLiteral("/learn"));
        router.goBranch(2);
        // Branch 2 comes back at the location it had when it was left for branch 0.
        QCOMPARE(router.location(), QStringLiteral("/translate"));
        // An index without a branch is ignored, so the current branch stays 2.
        router.goBranch(7);
        QCOMPARE(router.branchIndex(), 2);
    }

    void pagesFromOutsideAndPagesThatLeaveByThemselves()
    {
        AppRouter router(testRoutes(), app_router_redirect::forStatus(AuthStatus::unauthenticated),
                         app_router_extra_codec::codec());
        router.go(QStringLiteral("/login"));
        // This page is given by its URL and has no route of its own, so the depth grows while the
        // location stays at /login.
        router.pushPage(QUrl(QStringLiteral("qrc:/Agreement.qml")),
                        {{QStringLiteral("url"), QStringLiteral("https://example.com")}});
        QCOMPARE(router.rootNavigator()->depth(), 2);
        QCOMPARE(router.location(), QStringLiteral("/login"));

        // The agreement page's back button popped its view.
        router.rootPoppedTo(1);
        // The argument 1 is the depth that remains after the view has popped by itself. The router
        // drops its own entries above that, which brings both back in step.
        QCOMPARE(keysOf(*router.rootNavigator()), QStringList{"/login"});
    }

    // Other areas open these pages beside the list through the program's routes: each must be
    // exactly the page its own area builds for the pane, so that the pane keeps an open page by
    // its key.
    void panePages_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QVariant>("extra");
        // Built by the area's own function. Any difference in source, key or properties means that
        // the pane would treat the two as separate pages.
        QTest::addColumn<RoutePage>("expected");

        const ChatTarget target{ChatKind::workGroup, QStringLiteral("g1"), QStringLiteral("Team")};
        const QVariant chat = QVariant::fromValue(target);
        const UserProfileArgs anna = UserProfileArgs::of(
            QStringLiteral("u2"), QStringLiteral("Anna"), QStringLiteral("https://a/p.png"));
        QTest::newRow("chat") << "/chat" << chat << chatPanePage(target);
        // The extra is the bare id as a text, not a target, so the result is the empty page for
        // that location.
        QTest::newRow("chat without a target")
            << "/chat" << QVariant(QStringLiteral("g1")) << RouteDefinition::emptyPage("/chat");
        QTest::newRow("chat info")
            << "/chat-info" << chat << chat_info_pages::chatInfoPanePage(target);
        QTest::newRow("group to-dos")
            << "/group-todos" << chat << chat_info_pages::groupTodosPanePage(target);
        // Opened without an extra, the route must match the page built from an empty argument,
        // down to its properties.
        QTest::newRow("new work group")
            << "/work-group/create" << QVariant() << chat_info_pages::createWorkGroupPanePage({});
        QTest::newRow("history search")
            << "/chat-search" << chat << chat_history_pages::searchPanePage(target);
        QTest::newRow("file picker")
            << "/chat-file-picker" << chat << chat_history_pages::filePickerPanePage(target);
        QTest::newRow("profile") << "/user-profile" << QVariant::fromValue(anna)
                                 << contacts_pages::userProfilePanePage(anna);
        // Both contact rows share one path; the select=true in the query decides between the
        // picker and the plain list.
        QTest::newRow("contact picker")
            << "/contacts?select=true" << QVariant() << contacts_pages::contactPickerPanePage();
        QTest::newRow("contacts without select")
            << "/contacts" << QVariant() << contacts_pages::contactsPanePage();
        QTest::newRow("friend requests")
            << "/friend-requests" << QVariant() << contacts_pages::friendRequestsPanePage();
        QTest::newRow("people search")
            << "/search" << QVariant() << user_search_routes::userSearchPanePage();
        QTest::newRow("favourites to pick")
            << "/favorites?select=true" << QVariant() << favorites_pane::favoritesPage(true, true);
        // /login is a known location but has nothing to show in the pane, so it gives the same
        // kind of empty page as a location no route matches.
        QTest::newRow("route without a pane page")
            << "/login" << QVariant() << RouteDefinition::emptyPage("/login");
        QTest::newRow("no route") << "/no-such-page" << QVariant()
                                  << RouteDefinition::emptyPage("/no-such-page");
    }

    void panePages()
    {
        QFETCH(QString, location);
        QFETCH(QVariant, extra);
        QFETCH(RoutePage, expected);
        // Uses the program's table alone, without the extra test routes, so each row shows what
        // the real routes give.
        AppRouter router(appRoutes(), app_router_redirect::forStatus(AuthStatus::authenticated),
                         app_router_extra_codec::codec());
        const RoutePage page = router.panePage(location, extra);
        // Three separate comparisons, so a failure names the part that differs.
        QCOMPARE(page.source, expected.source);
        QCOMPARE(page.key, expected.key);
        QCOMPARE(page.properties, expected.properties);
    }

    void unknownLocationsChangeNothing()
    {
        AppRouter router(testRoutes(), app_router_redirect::forStatus(AuthStatus::authenticated),
                         app_router_extra_codec::codec());
        router.go(QStringLiteral("/profile"));
        // An unmatched location is dropped without an error page: the router stays where the last
        // successful go left it.
        router.go(QStringLiteral("/no-such-page"));
        QCOMPARE(router.location(), QStringLiteral("/profile"));
    }
};

QTEST_GUILESS_MAIN(AppRouterTest)
#include "tst_app_router.moc"
