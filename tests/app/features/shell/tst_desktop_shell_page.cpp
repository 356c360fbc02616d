/*
 * Loads the signed-in window's QML page into an offscreen host and checks what a user would see,
 * by clicking rail entries, dragging handles and calling the notifiers behind the panes. Each test
 * gets a new host, container and session from init(), so nothing opened in one test reaches the
 * next. The tests act on items found by object name or on the detail-pane notifier through pane(),
 * then look at the other side to see that view and notifier agree. Changes that may reach the view
 * later, through bindings or transitions, are polled with the QTRY macros.
 */
#include "core/l10n/locale_notifier.h"
#include "core/router/app_router.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/conversation/models/chat_target.h"
#include "features/privacy/data/notification_permission_prefs.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"
#include "features/shell/providers/desktop_middle_pane_override_notifier.h"
#include "features/shell/providers/desktop_pane_layout_notifier.h"
#include "support/qml_host.h"
#include "support/wait_for_task.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>

namespace {

const QUrl kShellPage(QStringLiteral("qrc:/Varmesh/Shell/DesktopShellPage.qml"));

// A page of the program that needs no backend to be shown, embedded as the detail pane shows it.
RoutePage embeddedPage(const char* file)
{
    // The file path doubles as the page's key, so two calls with the same constant describe the
    // same page to the pane, while two different constants describe different ones.
    return RoutePage{QUrl(QStringLiteral("qrc:/Varmesh/") + QLatin1String(file)),
                     {{QStringLiteral("embedded"), true}},
                     QLatin1String(file)};
}

const char* const kAgreements = "Profile/AgreementsPrivacyPage.qml";
const char* const kAccountPassword = "Profile/AccountPasswordPage.qml";
const char* const kAccountSecurity = "Profile/AccountSecurityPage.qml";

// The page a stack view shows on top.
QQuickItem* topPage(QQuickItem* stack)
{
    // Gives null both for a missing stack and for an empty one, whose currentItem is null. Tests
    // use the second case to check that the detail pane holds no page.
    return stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
}

// Drags from the centre of `item` by `dx` in small steps, as a hand would.
void dragBy(QQuickItem* item, int dx)
{
    QQuickWindow* window = item->window();
    // The start is in scene coordinates and is worked out once, before the press. The handle moves
    // along with the edge it drags, so mapping its centre again during the drag would add the
    // pane's own movement to the hand's.
    const QPoint start = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    const int steps = 10;
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing keeps the whole-number rounding from adding up: for a dx of
        // 75 the offsets run 7, 15, 22 and so on, and the tenth is exactly 75. The wait of 16 ms
        // before each move lets the window handle events between steps.
        QTest::mouseMove(window, start + QPoint(dx * i / steps, 0), 16);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(dx, 0), 16);
}

} // namespace

// The signed-in window's frame loaded offscreen: the branches keep their stacks, the detail pane
// follows its stack and keeps the pages under the top one, the contacts list covers the branch,
// the handles resize the panes, and a sign-out leaves nothing of the user's pages.
class DesktopShellPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row. The warning filter has to be set here
    // because Qt Test drops it at the end of every test function. The declined notification prompt
    // and the session both have to be in place before the page is loaded, since the page reads
    // them as it starts.
    void init()
    {
        // A script error in a page shows as a warning only; here it fails the test.
        QTest::failOnWarning(
            QRegularExpression(QStringLiteral("^qrc:/Varmesh/.*(Error|Unable to assign)")));
        host = std::make_unique<QmlHost>(QSize(1280, 800));
        // The messages page asks for notifications on its first visit; that prompt is not
        // what these tests are about.
        NotificationPermissionPrefs(host->preferences()).recordDeclined();
        AuthSession session;
        session.user.id = QStringLiteral("u1000001");
        session.user.displayName = QStringLiteral("Анна 王");
        session.tokens.accessToken = QStringLiteral("access");
        // Waits until the sign-in has finished, so that the page is created for a user who is
        // already signed in and does not see the session change under it.
        waitForTask(host->container().read(authProvider).loginWithQrTicket(session));
        shell = host->load(kShellPage);
        QVERIFY(shell);
        QVERIFY(host->show());
    }
    void cleanup()
    {
        // The pointer is cleared together with the host that loaded the item, so that no test can
        // reach a page left over from the one before.
        shell = nullptr;
        host.reset();
    }

    void branchesKeepTheirStacks()
    {
        QQuickItem* messages = topPage(findItem(shell, "branchStack0"));
        QVERIFY(messages);
        QCOMPARE(messages->objectName(), QStringLiteral("messagesPage"));
        QVERIFY(messages->isVisible());
        // The other branches' pages are created only when first shown.
        QVERIFY(!findItem(shell, "branchStack1"));
        QVERIFY(!findItem(shell, "branchStack3"));

        // Rail entries and branches are numbered differently: entry 1 is the contacts list, which
        // has no branch of its own, so entry 2 opens branch 1, entry 3 branch 2 and entry 4 branch
        // 3.
        clickItem(findItem(shell, "navEntry2"));
        // The stack is looked up again on every try, because it does not exist until its branch is
        // first shown. The null check has to come before isVisible().
        QTRY_VERIFY(findItem(shell, "branchStack1") &&
                    findItem(shell, "branchStack1")->isVisible());
        QVERIFY(!findItem(shell, "branchStack0")->isVisible());
        QQuickItem* learn = topPage(findItem(shell, "branchStack1"));
        QVERIFY(learn);
        QCOMPARE(learn->objectName(), QStringLiteral("learnPage"));

        clickItem(findItem(shell, "navEntry3"));
        QTRY_VERIFY(findItem(shell, "branchStack2") &&
                    findItem(shell, "branchStack2")->isVisible());
        QCOMPARE(topPage(findItem(shell, "branchStack2"))->objectName(),
                 QStringLiteral("translatePage"));

        clickItem(findItem(shell, "navEntry4"));
        QTRY_VERIFY(findItem(shell, "branchStack3") &&
                    findItem(shell, "branchStack3")->isVisible());
        QCOMPARE(topPage(findItem(shell, "branchStack3"))->objectName(),
                 QStringLiteral("profilePage"));

        clickItem(findItem(shell, "navEntry0"));
        QTRY_VERIFY(findItem(shell, "branchStack0") &&
                    findItem(shell, "branchStack0")->isVisible());
        // Compares the item pointers, not the object names: a page that was destroyed and built
        // again would have the same name but lose its scroll position and input.
        QCOMPARE(topPage(findItem(shell, "branchStack0")), messages);
        QCOMPARE(topPage(findItem(shell, "branchStack1")), learn);
    }

    void detailPaneShowsTheTopPageAndKeepsTheOthers()
    {
        QQuickItem* stack = findItem(shell, "detailStack");
        QVERIFY(findItem(shell, "detailPaneEmptyState")->isVisible());
        QCOMPARE(topPage(stack), nullptr);

        pane().show(embeddedPage(kAgreements));
        QTRY_VERIFY(topPage(stack));
        QQuickItem* first = topPage(stack);
        QVERIFY(!findItem(shell, "detailPaneEmptyState")->isVisible());
        // Marks this one instance. A page created anew from the same file would not carry the
        // name, so finding it after the pop shows that the page was kept alive under the other.
        first->setProperty("objectName", QStringLiteral("kept"));

        pane().push(embeddedPage(kAccountPassword));
        QTRY_VERIFY(topPage(stack) != first);
        QQuickItem* second = topPage(stack);
        QCOMPARE(stack->property("depth").toInt(), 2);
        // The covered page stays in the stack but is hidden, possibly only once the transition has
        // ended, so this is polled.
        QTRY_VERIFY(!first->isVisible());

        pane().pop();
        QTRY_COMPARE(topPage(stack), first);
        QCOMPARE(first->objectName(), QStringLiteral("kept"));
        QTRY_VERIFY(first->isVisible());
        Q_UNUSED(second);

        // Showing the page that is open already keeps it; showing another replaces it.
        pane().show(embeddedPage(kAgreements));
        // Compared at once, without polling: the same item must still be on top as soon as show()
        // returns, although the notifier signals a change even for the page already shown.
        QCOMPARE(topPage(stack), first);
        pane().show(embeddedPage(kAccountSecurity));
        QTRY_VERIFY(topPage(stack) != first);
        // A depth of 1 shows that the new page took the place of the old one and was not put above
        // it.
        QCOMPARE(stack->property("depth").toInt(), 1);

        pane().clear();
        QTRY_COMPARE(stack->property("depth").toInt(), 0);
        QVERIFY(findItem(shell, "detailPaneEmptyState")->isVisible());
    }

    void aPagePoppingItsOwnViewLeavesTheStack()
    {
        QQuickItem* stack = findItem(shell, "detailStack");
        pane().show(embeddedPage(kAgreements));
        // A page with a back control that pops its own view.
        const ChatTarget target{ChatKind::c2c, QStringLiteral("u2"), QStringLiteral("Boris")};
        pane().push(RoutePage{QUrl(QStringLiteral("qrc:/Varmesh/Chat/ChatPage.qml")),
                              {{QStringLiteral("target"), QVariant::fromValue(target)}},
                              QStringLiteral("chat")});
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
        QQuickItem* back = findItem(topPage(stack), "backButton");
        QVERIFY(back);
        // The back button is clicked only after the push transition is over, since a stack view in
        // motion can hold back mouse presses from its pages.
        QTRY_VERIFY(!stack->property("busy").toBool());
        QVERIFY(back->isVisible());
        clickItem(back);
        // The pop starts in the view, so the notifier has to follow it here, the other way round
        // from the tests that call pane(). Both must end at 1: if the notifier's change were
        // applied to the view as a second pop, the agreements page would go too.
        QTRY_COMPARE(pane().depth(), 1);
        QCOMPARE(stack->property("depth").toInt(), 1);
    }

    void contactsCoverTheBranch()
    {
        clickItem(findItem(shell, "navEntry1"));
        QTRY_VERIFY(findItem(shell, "contactsPage"));
        QVERIFY(findItem(shell, "contactsPage")->isVisible());
        QCOMPARE(
            findItem(findItem(shell, "contactsPage"), "appBarTitle")->property("text").toString(),
            QStringLiteral("Contacts"));
        QVERIFY(!findItem(findItem(shell, "contactsPage"), "backButton")->isVisible());
        QVERIFY(!findItem(shell, "branchStack0")->isVisible());
        // The covered branch is only hidden; its top page is still there to return to.
        QVERIFY(topPage(findItem(shell, "branchStack0")));

        clickItem(findItem(shell, "navEntry0"));
        // The contacts page is gone from the item tree altogether, not just hidden as a branch
        // would be.
        QTRY_VERIFY(!findItem(shell, "contactsPage"));
        QVERIFY(findItem(shell, "branchStack0")->isVisible());
    }

    void railHighlightsTheChosenEntry()
    {
        QCOMPARE(findItem(shell, "navEntry0")->property("highlighted").toBool(), true);
        clickItem(findItem(shell, "navEntry3"));
        QTRY_COMPARE(findItem(shell, "navEntry3")->property("highlighted").toBool(), true);
        QCOMPARE(findItem(shell, "navEntry0")->property("highlighted").toBool(), false);
        QVERIFY(findItem(shell, "navEntry3")
                    ->property("icon")
                    .toUrl()
                    .toString()
                    .endsWith(QStringLiteral("translate_active.png")));

        // The user entry has no highlight of its own to check: it leads to the profile branch, so
        // entry 4 lights up and the router stands at /profile.
        clickItem(findItem(shell, "navUserEntry"));
        QTRY_COMPARE(findItem(shell, "navEntry4")->property("highlighted").toBool(), true);
        QCOMPARE(host->container().read(appRouterProvider).location(), QStringLiteral("/profile"));
    }

    void railLabelsFitInEveryLanguage_data()
    {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<bool>("collapsed");
        // Gives six rows, each of the three languages with a narrow and a wide rail, named for
        // example "ru, collapsed".
        for (const auto language : {QLocale::Chinese, QLocale::Russian, QLocale::English}) {
            const QByteArray name = QLocale::languageToCode(language).toLatin1();
            QTest::newRow(QByteArray(name + ", collapsed").constData()) << language << true;
            QTest::newRow(QByteArray(name + ", expanded").constData()) << language << false;
        }
    }

    void railLabelsFitInEveryLanguage()
    {
        QFETCH(QLocale::Language, language);
        QFETCH(bool, collapsed);
        host->container().read(localeProvider).setLocale(QLocale(language));
        // The rail takes only two widths, so asking for either one exactly puts it in that state
        // whatever it was before. The labels are measured only after the rail has reached the
        // width.
        host->container().read(desktopPaneLayoutProvider).dragNavTo(collapsed ? 72 : 220);
        QQuickItem* rail = findItem(shell, "navRail");
        QTRY_COMPARE(rail->width(), collapsed ? 72.0 : 220.0);
        for (int entry = 0; entry < 5; ++entry) {
            QQuickItem* label =
                findItem(findItem(shell, QStringLiteral("navEntry%1").arg(entry)), "navLabel");
            QVERIFY(label);
            QTRY_VERIFY(!label->property("text").toString().isEmpty());
            // A text item reports itself as truncated when its text was cut to fit. On failure the
            // message shows the label that was too long.
            QVERIFY2(!label->property("truncated").toBool(),
                     qPrintable(label->property("text").toString()));
        }
    }

    void handlesResizeThePanes()
    {
        QQuickItem* rail = findItem(shell, "navRail");
        QQuickItem* middle = findItem(shell, "middlePane");
        QCOMPARE(rail->width(), 72.0);
        QCOMPARE(middle->width(), 375.0);

        // The rail snaps and does not follow the hand: 72 + 90 = 162 is past the middle between 72
        // and 220, which is 146, so it opens to the full 220.
        dragBy(findItem(shell, "navDragHandle"), 90);
        QTRY_COMPARE(rail->width(), 220.0);
        QVERIFY(!host->container().read(desktopPaneLayoutProvider).state().navCollapsed);

        dragBy(findItem(shell, "middleDragHandle"), 60);
        QTRY_COMPARE(middle->width(), 435.0);
        // The middle pane follows the hand up to its limit: 375 + 60 gave 435, and 435 + 400 = 835
        // is held at 560.
        dragBy(findItem(shell, "middleDragHandle"), 400);
        QTRY_COMPARE(middle->width(), 560.0);

        // From the open rail 220 - 90 = 130, which is below 146, so it closes again.
        dragBy(findItem(shell, "navDragHandle"), -90);
        QTRY_COMPARE(rail->width(), 72.0);
    }

    void signOutLeavesNothingOfTheUsersPages()
    {
        clickItem(findItem(shell, "navEntry1"));
        // Shown after the click on contacts, because choosing another rail entry empties the
        // detail pane.
        pane().show(embeddedPage(kAgreements));
        QTRY_VERIFY(findItem(shell, "contactsPage"));
        QTRY_COMPARE(findItem(shell, "detailStack")->property("depth").toInt(), 1);

        // Signing out is the only action here; both panes must empty without any call to them from
        // the test.
        waitForTask(host->container().read(authProvider).signOut());
        QTRY_VERIFY(!findItem(shell, "contactsPage"));
        QTRY_COMPARE(findItem(shell, "detailStack")->property("depth").toInt(), 0);
        QVERIFY(findItem(shell, "detailPaneEmptyState")->isVisible());
    }

private:
    // Reads the notifier from the current host's container on every call, so it cannot refer to
    // one from an earlier test.
    DesktopDetailPaneNotifier& pane() { return host->container().read(desktopDetailPaneProvider); }

    std::unique_ptr<QmlHost> host;
    QQuickItem* shell = nullptr;
};

QTEST_MAIN(DesktopShellPageTest)
#include "tst_desktop_shell_page.moc"
