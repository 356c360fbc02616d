/*
 * Checks the state behind the desktop window without loading its page: which pages the detail pane
 * holds, how wide the panes are, whether the contacts list covers the branch, and how a rail
 * choice or a session change affects them all. Each test signs a user in on a new container, and
 * the notifiers, the router and DesktopShellPageState objects attached to that container share its
 * state. A test changes one of them and reads the others. Signal spies count the changes
 * announced, so that an operation without effect can be told from one that did something.
 */
#include "core/router/app_router.h"
#include "core/state/provider_container.h"
#include "features/app_update/presentation/widgets/app_update_prompt.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/conversation/models/chat_target.h"
#include "features/notifications/open_notified_chat.h"
#include "features/shell/presentation/desktop_shell_page_state.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"
#include "features/shell/providers/desktop_middle_pane_override_notifier.h"
#include "features/shell/providers/desktop_pane_layout_notifier.h"
#include "support/qml_host.h"
#include "support/wait_for_task.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

namespace {

// All these pages share one address and differ only in their key, which is therefore what the
// tests compare. Nothing here loads the address, so it need not lead to a real page.
RoutePage page(const QString& key)
{
    return RoutePage{QUrl(QStringLiteral("qrc:/Page.qml")), {}, key};
}

// Lists the keys from the bottom page to the top one, so pushing B onto A reads as A, B.
QStringList keysOf(const DesktopDetailPaneNotifier& pane)
{
    QStringList keys;
    for (const RoutePage& shown : pane.pages()) {
        keys.append(shown.key);
    }
    return keys;
}

// The user id is the only part that varies; signing in with a different id stands for another user
// taking over the session.
AuthSession sessionOf(const char* userId)
{
    AuthSession session;
    session.user.id = QLatin1String(userId);
    session.user.displayName = QStringLiteral("Anna");
    session.tokens.accessToken = QStringLiteral("access");
    return session;
}

} // namespace

// The detail-pane stack, the pane layout, the middle-pane override and what the shell does when
// a rail entry is chosen, on the program's own container with the real router and session.
class DesktopShellStateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        host = std::make_unique<QmlHost>();
        waitForTask(auth().loginWithQrTicket(sessionOf("u1000001")));
        // Stops the test here if the sign-in failed, since the tests that end or replace a session
        // would otherwise prove nothing.
        QCOMPARE(auth().state().status(), AuthStatus::authenticated);
    }
    void cleanup() { host.reset(); }

    // Each operation is a verb with an optional page key after a space. The last column tells
    // whether the pane announces a change: operations that find nothing to remove stay silent,
    // while show() announces one even when the same page is already there.
    void detailPaneOperations_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("notified");

        const QStringList none;
        const QStringList a{"A"};
        QTest::newRow("show replaces all")
            << QStringList{"A", "C"} << "show B" << QStringList{"B"} << true;
        QTest::newRow("show the page shown") << a << "show A" << a << true;
        QTest::newRow("push on empty") << none << "push B" << QStringList{"B"} << true;
        QTest::newRow("push on top") << a << "push B" << QStringList{"A", "B"} << true;
        QTest::newRow("pop the last page") << a << "pop" << none << true;
        QTest::newRow("pop the top") << QStringList{"A", "B"} << "pop" << a << true;
        QTest::newRow("pop on empty") << none << "pop" << none << false;
        // Two pages are removed here but one change is expected, so the pane announces the
        // finished result and not each page taken away.
        QTest::newRow("pop to root") << QStringList{"A", "B", "C"} << "popToRoot" << a << true;
        QTest::newRow("pop to root of one") << a << "popToRoot" << a << false;
        QTest::newRow("pop to root of none") << none << "popToRoot" << none << false;
        QTest::newRow("clear") << QStringList{"A", "B"} << "clear" << none << true;
        QTest::newRow("clear on empty") << none << "clear" << none << false;
    }
    void detailPaneOperations()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, operation);
        QFETCH(QStringList, after);
        QFETCH(bool, notified);

        DesktopDetailPaneNotifier& pane = host->container().read(desktopDetailPaneProvider);
        for (const QString& key : before) {
            // The starting pages are pushed before the spy exists, so their signals are not
            // counted.
            pane.push(page(key));
        }
        QCOMPARE(keysOf(pane), before);
        QSignalSpy changes(&pane, &NotifierBase::changed);
        // Splits at the space: "show B" gives the verb "show" and the key "B", and "pop" gives an
        // empty key that is not used.
        const QString verb = operation.section(u' ', 0, 0);
        const QString argument = operation.section(u' ', 1);
        if (verb == QLatin1String("show")) {
            pane.show(page(argument));
        } else if (verb == QLatin1String("push")) {
            pane.push(page(argument));
        } else if (verb == QLatin1String("pop")) {
            pane.pop();
        } else if (verb == QLatin1String("popToRoot")) {
            pane.popToRoot();
        } else {
            // Every verb not named above ends up here, so a new verb in the table needs its own
            // branch, or it would silently run as a clear.
            pane.clear();
        }
        QCOMPARE(keysOf(pane), after);
        QCOMPARE(pane.depth(), after.size());
        // Exactly one signal or none; a second one for the same operation fails the row just as a
        // missing one does.
        QCOMPARE(changes.size(), notified ? 1 : 0);
    }

    // The opener of a page hears exactly once: the page's own result when it hands one back,
    // else none, whatever takes the page away.
    void aPageOpenedForAResultAnswersItsOpenerOnce_data()
    {
        // An invalid QVariant as the answer means that the opener was called but got no result.
        // That differs from not being called at all, which would leave the list of answers empty.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QVariant>("answer");

        QTest::newRow("handed back") << "pop result" << QVariant(QStringLiteral("picked"));
        QTest::newRow("popped") << "pop" << QVariant();
        QTest::newRow("replaced by show") << "show" << QVariant();
        QTest::newRow("cleared") << "clear" << QVariant();
        QTest::newRow("popped to root") << "popToRoot" << QVariant();
        QTest::newRow("session ended") << "signOut" << QVariant();
        QTest::newRow("another user") << "otherUser" << QVariant();
    }
    void aPageOpenedForAResultAnswersItsOpenerOnce()
    {
        QFETCH(QString, operation);
        QFETCH(QVariant, answer);

        // The chat lies below the picker so that popToRoot() has a root to stop at and still takes
        // the picker away.
        detailPane().show(page("chat"));
        QVariantList answers;
        detailPane().push(page("picker"),
                          [&answers](const QVariant& result) { answers.append(result); });
        // A third page covers the picker, so that taking away a page above it can be told from
        // taking away the picker itself.
        detailPane().push(page("preview"));
        // In all rows but the first the preview is removed beforehand, leaving the picker on top
        // for the operation under test. The first row keeps it until its own two pops.
        if (operation != QLatin1String("pop result")) {
            detailPane().pop();
        }
        // Neither covering the picker nor uncovering it again counts as an answer.
        QVERIFY(answers.isEmpty());

        if (operation == QLatin1String("pop result")) {
            detailPane().pop();
            // The result goes to the opener of the page being popped: the pop just before removed
            // the preview, so this one answers for the picker.
            detailPane().pop(QStringLiteral("picked"));
        } else if (operation == QLatin1String("pop")) {
            detailPane().pop();
        } else if (operation == QLatin1String("show")) {
            detailPane().show(page("other"));
        } else if (operation == QLatin1String("clear")) {
            detailPane().clear();
        } else if (operation == QLatin1String("popToRoot")) {
            detailPane().popToRoot();
        } else if (operation == QLatin1String("signOut")) {
            // No pane function is called for this row or the next. The end of the session empties
            // the pane, and the waiting opener must still be told.
            waitForTask(auth().signOut());
        } else {
            waitForTask(auth().loginWithQrTicket(sessionOf("u1000002")));
        }
        // Compares the whole list, so both the value and the number of calls have to be right.
        QCOMPARE(answers, QVariantList{answer});

        // Emptying the pane once more shows that the opener was forgotten after its answer and is
        // not called a second time.
        detailPane().clear();
        QCOMPARE(answers.size(), 1);
    }

    // A QML opener gets the result in its function, or undefined, after the page is gone.
    void aQmlOpenerGetsTheResultInItsFunction()
    {
        // The depth starts at -1, a value no pane can have, so it also shows whether the function
        // ran. Inside the function a missing result is recorded as "none", to keep it apart from a
        // real one.
        QQuickItem* opener = host->loadQml(R"(
            import QtQuick
            import Varmesh.Shell
            Item {
                property var answers: []
                property int depthSeen: -1
                function open(key) {
                    DesktopShell.detailPane.pushForResult("qrc:/Page.qml", {}, key, result => {
                        depthSeen = DesktopShell.detailPane.depth
                        answers = answers.concat([result === undefined ? "none" : result.name])
                    })
                }
            })");
        QVERIFY(opener);
        // A QML function with an untyped parameter takes it as a QVariant when called from C++,
        // hence the wrapped argument.
        QMetaObject::invokeMethod(opener, "open", Q_ARG(QVariant, QStringLiteral("picker")));
        // The page opened through the QML singleton is seen by the C++ notifier, so both work on
        // the same pane.
        QCOMPARE(detailPane().depth(), 1);
        // The map arrives in QML as an object, which lets the function read its name field.
        detailPane().pop(QVariantMap{{QStringLiteral("name"), QStringLiteral("Boris")}});
        QMetaObject::invokeMethod(opener, "open", Q_ARG(QVariant, QStringLiteral("picker")));
        detailPane().pop();
        QCOMPARE(opener->property("answers").toStringList(),
                 (QStringList{QStringLiteral("Boris"), QStringLiteral("none")}));
        // The depth read inside the function is already 0. An opener may therefore open another
        // page from there without it being removed by the pop that is still being answered.
        QCOMPARE(opener->property("depthSeen").toInt(), 0);
    }

    void detailPanePagesForQml()
    {
        DesktopDetailPaneNotifier& pane = host->container().read(desktopDetailPaneProvider);
        // QML sees the pages as a list of maps with the fields key, source and properties. They
        // are read by these names, so renaming one here means renaming it in the QML that uses it.
        pane.push(QUrl(QStringLiteral("qrc:/Chat.qml")), {{QStringLiteral("embedded"), true}},
                  QStringLiteral("c2c_u2"));
        const QVariantMap shown = pane.property("pages").toList().value(0).toMap();
        QCOMPARE(shown.value(QStringLiteral("key")).toString(), QStringLiteral("c2c_u2"));
        QCOMPARE(shown.value(QStringLiteral("source")).toUrl(),
                 QUrl(QStringLiteral("qrc:/Chat.qml")));
        QCOMPARE(
            shown.value(QStringLiteral("properties")).toMap().value(QStringLiteral("embedded")),
            QVariant(true));
    }

    void layoutStartsCollapsedAndDefaultWide()
    {
        const DesktopPaneLayout& layout = host->container().read(desktopPaneLayoutProvider).state();
        QVERIFY(layout.navCollapsed);
        QCOMPARE(layout.middleWidth, 375.0);
    }

    // Drags of the rail's handle, each a list of movements after one drag start.
    void navDrag_data()
    {
        QTest::addColumn<bool>("expandedBefore");
        QTest::addColumn<QList<double>>("moves");
        QTest::addColumn<bool>("collapsedAfter");
        QTest::addColumn<int>("changes");

        QTest::newRow("73 right stays collapsed") << false << QList<double>{73} << true << 0;
        QTest::newRow("74 right expands") << false << QList<double>{74} << false << 1;
        // The steps reach 102, 132 and 146. The drag must add them up from where it began:
        // starting each step from the snapped width of 72 again would never open the rail.
        QTest::newRow("74 right in steps") << false << QList<double>{30, 30, 14} << false << 1;
        QTest::newRow("further right changes nothing more")
            << false << QList<double>{80, 40, 40} << false << 1;
        QTest::newRow("74 left stays expanded") << true << QList<double>{-74} << false << 0;
        QTest::newRow("75 left collapses") << true << QList<double>{-75} << true << 1;
        // The drag goes to 172, which opens the rail, and back to 72, which closes it, so two
        // changes are announced within one drag.
        QTest::newRow("out and back") << false << QList<double>{100, -100} << true << 2;
    }
    void navDrag()
    {
        QFETCH(bool, expandedBefore);
        QFETCH(QList<double>, moves);
        QFETCH(bool, collapsedAfter);
        QFETCH(int, changes);

        DesktopPaneLayoutNotifier& layout = host->container().read(desktopPaneLayoutProvider);
        if (expandedBefore) {
            // The rail is opened before the shell is attached and before the spy exists, so this
            // change is not counted and the drag starts from the open width.
            layout.dragNavTo(DesktopPaneLayoutNotifier::kExpandedNavWidth);
        }
        DesktopShellPageState shell;
        shell.attach(host->container());
        QSignalSpy spy(&layout, &NotifierBase::changed);
        // Has to come before the movements: it fixes the width from which they are added up.
        shell.navDragStarted();
        for (double dx : moves) {
            // Each value is the movement since the last call, not the distance from the start of
            // the drag.
            shell.navDragUpdated(dx);
        }
        QCOMPARE(layout.state().navCollapsed, collapsedAfter);
        // The page state has to report the same as the layout it is attached to, as it is what the
        // page binds to.
        QCOMPARE(shell.navCollapsed(), collapsedAfter);
        QCOMPARE(spy.size(), changes);
    }

    // Every comparison with a NaN is false, so a width that is not a number does not count as
    // below the limit and the rail ends up open. Turning the comparison round would change this
    // result.
    void navDragToNotANumberExpands()
    {
        DesktopPaneLayoutNotifier& layout = host->container().read(desktopPaneLayoutProvider);
        layout.dragNavTo(std::numeric_limits<double>::quiet_NaN());
        QVERIFY(!layout.state().navCollapsed);
    }

    // The pane starts at 375 and stays between 300 and 560. A drag of 500 would give 875 and is
    // held at 560; one of -200 would give 175 and is held at 300.
    void middleDrag_data()
    {
        QTest::addColumn<QList<double>>("moves");
        QTest::addColumn<double>("widthAfter");
        QTest::addColumn<int>("changes");

        QTest::newRow("wider") << QList<double>{100} << 475.0 << 1;
        QTest::newRow("past the widest") << QList<double>{500} << 560.0 << 1;
        QTest::newRow("past the narrowest") << QList<double>{-200} << 300.0 << 1;
        // The first movement reaches 300. The next two cannot go below it, so the width stays the
        // same and no further change is announced.
        QTest::newRow("held at the limit") << QList<double>{-200, -10, -10} << 300.0 << 1;
        QTest::newRow("no movement") << QList<double>{0} << 375.0 << 0;
        // The widths go through 385 and 405 to 400, with one change announced for each.
        QTest::newRow("steps add up") << QList<double>{10, 20, -5} << 400.0 << 3;
    }
    void middleDrag()
    {
        QFETCH(QList<double>, moves);
        QFETCH(double, widthAfter);
        QFETCH(int, changes);

        DesktopPaneLayoutNotifier& layout = host->container().read(desktopPaneLayoutProvider);
        DesktopShellPageState shell;
        shell.attach(host->container());
        QSignalSpy spy(&layout, &NotifierBase::changed);
        for (double dx : moves) {
            // Unlike the rail, the middle pane needs no call at the start of a drag: each movement
            // is added to the current width, which does not snap.
            shell.middleDragUpdated(dx);
        }
        QCOMPARE(layout.state().middleWidth, widthAfter);
        QCOMPARE(spy.size(), changes);
    }

    void overrideIsOneConstantPage()
    {
        DesktopMiddlePaneOverrideNotifier& pane =
            host->container().read(desktopMiddlePaneOverrideProvider);
        QVERIFY(!pane.active());
        QSignalSpy spy(&pane, &NotifierBase::changed);
        pane.show();
        pane.show();
        // The second show() finds the page already there and announces nothing.
        QCOMPARE(spy.size(), 1);
        QVERIFY(pane.active());
        QCOMPARE(pane.source(), QUrl(QStringLiteral("qrc:/Varmesh/Contacts/ContactsPage.qml")));
        QCOMPARE(pane.properties().value(QStringLiteral("embedded")), QVariant(true));
        pane.clear();
        pane.clear();
        // One change for showing and one for clearing; the repeated clear() adds none.
        QCOMPARE(spy.size(), 2);
        QVERIFY(!pane.active());
    }

    // Contacts take entry 1 without being a branch, so branch 0 is entry 0 and every later branch
    // n is entry n + 1: branch 2, for example, lights up entry 3. While contacts cover the branch,
    // entry 1 is lit whichever branch lies below.
    void railIndexes_data()
    {
        QTest::addColumn<bool>("overrideActive");
        QTest::addColumn<int>("branch");
        QTest::addColumn<int>("highlighted");

        QTest::newRow("messages") << false << 0 << 0;
        QTest::newRow("learn") << false << 1 << 2;
        QTest::newRow("translate") << false << 2 << 3;
        QTest::newRow("profile") << false << 3 << 4;
        QTest::newRow("contacts over messages") << true << 0 << 1;
        QTest::newRow("contacts over profile") << true << 3 << 1;
    }
    void railIndexes()
    {
        QFETCH(bool, overrideActive);
        QFETCH(int, branch);
        QFETCH(int, highlighted);
        QCOMPARE(DesktopShellPageState::highlightedIndexFor(overrideActive, branch), highlighted);
        // The way back from entry to branch is checked only without the contacts list, since the
        // lit entry then says nothing about the branch: entry 1 stands for contacts over messages
        // as well as over profile.
        if (!overrideActive) {
            QCOMPARE(DesktopShellPageState::branchForEntry(highlighted), branch);
        }
    }

    // The badge is empty for zero and below, shows the number itself up to 99 and "99+" from 100
    // on.
    void badgeText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");

        QTest::newRow("none") << 0 << QString();
        QTest::newRow("negative") << -3 << QString();
        QTest::newRow("one") << 1 << QStringLiteral("1");
        QTest::newRow("99") << 99 << QStringLiteral("99");
        QTest::newRow("100") << 100 << QStringLiteral("99+");
        QTest::newRow("many") << 123456 << QStringLiteral("99+");
    }
    void badgeText()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(DesktopShellPageState::badgeText(count), text);
    }

    void choosingAnotherBranchEmptiesTheDetailPane()
    {
        DesktopShellPageState shell;
        shell.attach(host->container());
        detailPane().show(page("chat"));
        // The entry for learning is number 2 on the rail but branch 1 in the router, which is why
        // the two checks below expect different numbers.
        shell.select(DesktopShellPageState::LearnEntry);
        QCOMPARE(router().branchIndex(), 1);
        QCOMPARE(router().location(), QStringLiteral("/learn"));
        QCOMPARE(shell.highlightedIndex(), 2);
        QCOMPARE(detailPane().depth(), 0);
    }

    void choosingTheHighlightedBranchKeepsTheDetailPaneAndResetsTheBranch()
    {
        DesktopShellPageState shell;
        shell.attach(host->container());
        shell.select(DesktopShellPageState::ProfileEntry);
        router().push(QStringLiteral("/profile/push-debug"));
        QCOMPARE(router().location(), QStringLiteral("/profile/push-debug"));
        // Shown only after the first choice of the profile, which moved away from messages and so
        // would have emptied the pane.
        detailPane().show(page("settings"));

        // The entry is already lit, so this choice goes back to the first page of the branch and
        // leaves the detail pane as it was.
        shell.select(DesktopShellPageState::ProfileEntry);
        QCOMPARE(router().location(), QStringLiteral("/profile"));
        QCOMPARE(keysOf(detailPane()), QStringList{"settings"});
    }

    void contactsCoverTheBranchWithoutTouchingIt()
    {
        DesktopShellPageState shell;
        shell.attach(host->container());
        shell.select(DesktopShellPageState::TranslateEntry);
        detailPane().show(page("chat"));

        shell.select(DesktopShellPageState::ContactsEntry);
        QVERIFY(middlePane().active());
        QCOMPARE(shell.highlightedIndex(), 1);
        QCOMPARE(detailPane().depth(), 0);
        // The router still stands at the translate branch; contacts are laid over it without any
        // navigation.
        QCOMPARE(router().branchIndex(), 2);

        detailPane().show(page("contact"));
        // Choosing contacts again is no change of entry, so the list stays open and the detail
        // page is kept.
        shell.select(DesktopShellPageState::ContactsEntry);
        QVERIFY(middlePane().active());
        QCOMPARE(keysOf(detailPane()), QStringList{"contact"});

        // The router is already at this branch, but the lit entry was contacts. What counts is the
        // lit entry, so this is a change: it removes the contacts list and empties the detail
        // pane.
        shell.select(DesktopShellPageState::TranslateEntry);
        QVERIFY(!middlePane().active());
        QCOMPARE(shell.highlightedIndex(), 3);
        QCOMPARE(detailPane().depth(), 0);
        QCOMPARE(router().location(), QStringLiteral("/translate"));
    }

    // One row for each rail entry, contacts included, so an entry added later is covered as soon
    // as kEntryCount grows.
    void everyChoiceStartsTheUpdatePrompt_data()
    {
        QTest::addColumn<int>("entry");
        for (int entry = 0; entry < DesktopShellPageState::kEntryCount; ++entry) {
            QTest::addRow("entry %d", entry) << entry;
        }
    }
    void everyChoiceStartsTheUpdatePrompt()
    {
        QFETCH(int, entry);
        DesktopShellPageState shell;
        shell.attach(host->container());
        // The running flag belongs to the class and not to one host, so a prompt begun elsewhere
        // has to end first, or the check after select() could pass because of it.
        QTRY_VERIFY(!AppUpdatePrompt::isRunning());
        shell.select(entry);
        // Not polled: the prompt must already be running when select() returns.
        QVERIFY(AppUpdatePrompt::isRunning());
        // Waits for the end so that the prompt does not run on while cleanup() removes the host.
        // The limit is raised to 30 seconds from the 5 that QTRY_VERIFY allows by default.
        QTRY_VERIFY_WITH_TIMEOUT(!AppUpdatePrompt::isRunning(), 30000);
    }

    void userEntryNamesTheSignedInUser()
    {
        DesktopShellPageState shell;
        shell.attach(host->container());
        QCOMPARE(shell.userName(), QStringLiteral("Anna"));
        waitForTask(auth().signOut());
        // With nobody signed in the name is empty; the last user's name must not stay on the rail.
        QCOMPARE(shell.userName(), QString());
    }

    // Neither pane keeps what the previous user had open, whether that user signed out or
    // another user took the place.
    void theEndOfASessionEmptiesBothPanes_data()
    {
        QTest::addColumn<bool>("signOut");
        QTest::newRow("sign-out") << true;
        QTest::newRow("another user") << false;
    }
    void theEndOfASessionEmptiesBothPanes()
    {
        QFETCH(bool, signOut);
        detailPane().show(page("chat"));
        detailPane().push(page("chatInfo"));
        middlePane().show();
        if (signOut) {
            waitForTask(auth().signOut());
        } else {
            // The second user signs in while the first is still signed in, without a sign-out in
            // between, so the change of user alone has to empty the panes.
            waitForTask(auth().loginWithQrTicket(sessionOf("u1000002")));
        }
        // Checked without polling, so both panes must be empty by the time the session task has
        // finished.
        QCOMPARE(detailPane().depth(), 0);
        QVERIFY(!middlePane().active());
    }

    // A sign-in begins a session of its own: nothing opened while nobody was signed in is
    // carried into it.
    void aSignInStartsWithAnEmptyPane()
    {
        waitForTask(auth().signOut());
        detailPane().show(page("chat"));
        // This is the same user as before the sign-out, yet the pane is still emptied. The rule is
        // tied to the start of a session and not to a different user id.
        waitForTask(auth().loginWithQrTicket(sessionOf("u1000001")));
        QCOMPARE(keysOf(detailPane()), QStringList());
    }

    // Starts from the fullest state, with contacts over the branch and two pages in the detail
    // pane. Opening the chat has to remove the contacts list and replace both pages, so that going
    // back does not lead to something unrelated.
    void aTappedNotificationShowsTheChatAlone()
    {
        DesktopShellPageState shell;
        shell.attach(host->container());
        shell.select(DesktopShellPageState::ContactsEntry);
        detailPane().show(page("contact"));
        detailPane().push(page("profile"));

        const ChatTarget target{ChatKind::c2c, QStringLiteral("u2"), QStringLiteral("Boris")};
        openNotifiedChat(host->container(), target);
        QVERIFY(!middlePane().active());
        QCOMPARE(detailPane().depth(), 1);
        const RoutePage& chat = detailPane().pages().first();
        QCOMPARE(chat.source, QUrl(QStringLiteral("qrc:/Varmesh/Chat/ChatPage.qml")));
        // The chat's key is its conversation id, which sets the page apart from other chats shown
        // from the same file.
        QCOMPARE(chat.key, target.conversationId());
        QCOMPARE(chat.properties.value(QStringLiteral("embedded")), QVariant(true));
        QCOMPARE(chat.properties.value(QStringLiteral("target")).value<ChatTarget>(), target);
    }

private:
    // This and the three functions below look up the current container on each call, so they are
    // usable only between init() and cleanup(), while a host exists.
    AuthNotifier& auth() { return host->container().read(authProvider); }
    AppRouter& router() { return host->container().read(appRouterProvider); }
    DesktopDetailPaneNotifier& detailPane()
    {
        return host->container().read(desktopDetailPaneProvider);
    }
    DesktopMiddlePaneOverrideNotifier& middlePane()
    {
        return host->container().read(desktopMiddlePaneOverrideProvider);
    }

    // Made anew for each test and each data row; its container holds all the state that the tests
    // change through the functions above.
    std::unique_ptr<QmlHost> host;
};

QTEST_MAIN(DesktopShellStateTest)
#include "tst_desktop_shell_state.moc"
