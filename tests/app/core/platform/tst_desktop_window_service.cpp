// The window and tray service against fake window and tray bridges: window modes, the tray
// menu, window activity, reveal and both quit roads with their one sign-out.

#include "app/core/logger/captured_log.h"
#include "core/platform/binary_messenger.h"
#include "core/platform/desktop_quit_channel.h"
#include "core/platform/desktop_window_service.h"
#include "core/platform/method_channel.h"
#include "core/platform/process_exit.h"
#include "support/fake_tray_icon.h"
#include "support/fake_window_manager.h"
#include "support/wait_for_task.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// One service with its fake bridges and messenger, initialised.
struct Fixture {
    FakeWindowManager window;
    FakeTrayIcon tray;
    BinaryMessenger messenger;
    // Keep the service last: members are destroyed in reverse order, so it goes first, while the
    // bridges and the messenger whose addresses it was given still exist.
    std::unique_ptr<DesktopWindowService> service = std::make_unique<DesktopWindowService>();

    // Setup has finished before a test body begins, and its calls are already in the window's
    // record. Tests that compare later calls therefore clear the record first.
    Fixture() { waitForTask(service->initialize({&window, &tray, &messenger})); }

    // Calls the quit channel as the host would and returns without turning the event loop. The
    // optional stays empty until the answer arrives, so has_value() tells a pending call from an
    // answered one. The callback shares ownership of it, so an answer may arrive even after the
    // test has let its result go.
    std::shared_ptr<std::optional<MethodResult>>
    prepareQuit(const QString& method = DesktopQuitChannel::prepareQuit)
    {
        auto result = std::make_shared<std::optional<MethodResult>>();
        MethodChannel(DesktopQuitChannel::name, &messenger)
            .invokeMethod(method, QCborValue(QCborValue::Null),
                          [result](const MethodResult& answer) { *result = answer; });
        return result;
    }
};

// A sign-out that takes `duration` and counts its runs.
struct SignOut {
    // Counts starts, not completions: it goes up before the sleep, so a sign-out that is still
    // waiting already counts as one.
    int runs = 0;
    std::chrono::milliseconds duration{0};
    bool fails = false;

    DesktopWindowService::BeforeQuit callback()
    {
        // A zero duration skips the co_await and the run ends within the call. The throw happens
        // inside the coroutine, so the error is kept in the task and reaches whoever awaits it,
        // not the code that merely calls the function.
        return [this]() -> QCoro::Task<void> {
            ++runs;
            if (duration.count() > 0) {
                co_await QCoro::sleepFor(duration);
            }
            if (fails) {
                throw std::runtime_error("IM logout failed");
            }
        };
    }
};

// A coarse timer snaps to a whole second of the monotonic clock when that keeps it within 5 % of
// its interval, so one started just after a whole second fires early. Tests of a time the
// service keeps start there.
void waitUntilJustAfterAWholeSecond()
{
    using namespace std::chrono;
    // Waits for a start 40 to 59 ms past a whole second. A 2000 ms coarse timer may move by 5 %,
    // that is 100 ms; started at 50 ms past, it could snap back to the whole second and fire after
    // 1950 ms, which a check for at least 2000 ms catches. The 1 ms sleep is short against the 20
    // ms window, so the window is hard to miss.
    for (;;) {
        const auto sinceSecond =
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() % 1000;
        if (sinceSecond >= 40 && sinceSecond < 60) {
            return;
        }
        QTest::qSleep(1);
    }
}

// Ends a sign-out that waits for it.
class Release : public QObject {
    Q_OBJECT

Q_SIGNALS:
    void released();
};

// Reduces a menu to its keys, with "-" for a separator, so that one comparison covers both the
// entries and their order.
QStringList keysOf(const QList<TrayMenuItem>& items)
{
    QStringList keys;
    for (const TrayMenuItem& item : items) {
        keys.append(item.kind == TrayMenuItem::Kind::Separator ? QStringLiteral("-") : item.key);
    }
    return keys;
}

} // namespace

// The service and its fakes are built inside the tests; the members hold only what the replaced
// process-exit handler records. Log capture and that handler are shared by the whole process, so
// init resets both before each test and cleanup takes the handler out again.
class TestDesktopWindowService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void initializeSetsUpTheCompactWindowOnce();
    void callsBeforeInitializeDoNothing();
    void windowModeSwitchesOnlyOnChange();
    void failedModeSwitchIsLoggedAndKept();
    void trayMenuFollowsTheUnreadCount_data();
    void trayMenuFollowsTheUnreadCount();
    void isWindowActive_data();
    void isWindowActive();
    void revealBringsTheWindowBack();
    void failedRevealIsLogged();
    void trayClicks();
    void prepareQuitSignsOutOnceAndSecondCallAnswersAtOnce();
    void prepareQuitWaitsAtMostFiveSeconds();
    void prepareQuitAnswersWhenDeferredDeletionsRunFirst();
    void failedSignOutStillAnswers();
    void otherMethodsAreAnsweredEmpty();
    void trayQuitSignsOutDestroysAndEndsTheProcess();
    void trayQuitGoesOnWhenTheTrayCannotBeRemoved();
    void processEndsNoEarlierThanTwoSecondsAfterTrayQuit();

private:
    // Empty until the service ends the process, so a test can poll it.
    std::optional<int> m_exitCode;
    QElapsedTimer m_exitClock;
    // Milliseconds from the start of m_exitClock to the exit, or -1 while no exit has come or if
    // the clock was never started.
    qint64 m_exitAfterMs = -1;
};

void TestDesktopWindowService::initTestCase()
{
    CapturedLog::install();
}

void TestDesktopWindowService::init()
{
    // install() also returns the log, and the tests call it again to read it. Lines left by an
    // earlier test would break the checks that no failure was logged.
    CapturedLog::install().clear();
    m_exitCode.reset();
    m_exitAfterMs = -1;
    // A real exit would end the test run. The time is read inside the handler, because a reading
    // after QTRY_VERIFY would include its polling interval.
    setProcessExitHandlerForTesting([this](int code) {
        m_exitCode = code;
        m_exitAfterMs = m_exitClock.isValid() ? m_exitClock.elapsed() : -1;
    });
}

void TestDesktopWindowService::cleanup()
{
    // The handler captures `this`; an empty one leaves nothing behind that writes to these
    // members.
    setProcessExitHandlerForTesting({});
}

void TestDesktopWindowService::initializeSetsUpTheCompactWindowOnce()
{
    Fixture f;
    QCOMPARE(f.window.calls(),
             (QStringList{"minimumSize 360x520", "size 400x560", "center", "preventClose true"}));
    QVERIFY(f.service->initialized());
    QVERIFY(f.service->compact());

    QFile asset(DesktopWindowService::kTrayIconAsset);
    QVERIFY(asset.open(QIODevice::ReadOnly));
    // The tray takes its icon as base64 text, so the expected value is the asset's raw bytes
    // encoded the same way.
    QCOMPARE(f.tray.base64Image(), asset.readAll().toBase64());
    QCOMPARE(f.tray.pointSize(), 18);
    QCOMPARE(f.tray.toolTip(), QStringLiteral("Varmesh"));
    // Setup leaves the tray without a menu, since the labels come only with updateTrayMenu.
    QCOMPARE(f.tray.menuUpdates(), 0);
    QVERIFY(f.messenger.hasHandler(DesktopQuitChannel::name));

    f.window.clearCalls();
    // A repeated call must leave the window alone; running the setup again would resize and centre
    // a window already in use.
    waitForTask(f.service->initialize({&f.window, &f.tray, &f.messenger}));
    QVERIFY(f.window.calls().isEmpty());
}

void TestDesktopWindowService::callsBeforeInitializeDoNothing()
{
    FakeWindowManager window;
    FakeTrayIcon tray;
    DesktopWindowService service;
    waitForTask(service.syncWindowMode(true));
    waitForTask(service.updateTrayMenu("Open", "Quit", 3, "3 unread messages"));
    // The calls asked for the large mode and a count of 3, so the unchanged defaults show that
    // early calls are dropped, not stored for later.
    QVERIFY(service.compact());
    QCOMPARE(service.unreadCount(), 0);
    QVERIFY(service.trayMenu().isEmpty());
    QVERIFY(window.calls().isEmpty());
    QCOMPARE(tray.menuUpdates(), 0);
}

void TestDesktopWindowService::windowModeSwitchesOnlyOnChange()
{
    Fixture f;
    f.window.clearCalls();
    // false asks for the compact mode, which initialize has already set.
    waitForTask(f.service->syncWindowMode(false));
    QVERIFY(f.window.calls().isEmpty());

    waitForTask(f.service->syncWindowMode(true));
    QCOMPARE(f.window.calls(), (QStringList{"minimumSize 1024x640", "size 1280x800", "center"}));
    QVERIFY(!f.service->compact());

    f.window.clearCalls();
    waitForTask(f.service->syncWindowMode(true));
    QVERIFY(f.window.calls().isEmpty());

    waitForTask(f.service->syncWindowMode(false));
    // The order matters on the way back: while the minimum of 1024x640 is in force, a window that
    // honours it cannot shrink to 400x560.
    QCOMPARE(f.window.calls(), (QStringList{"minimumSize 360x520", "size 400x560", "center"}));
    QVERIFY(f.service->compact());
    QVERIFY(!CapturedLog::install().contains("failed"));
}

void TestDesktopWindowService::failedModeSwitchIsLoggedAndKept()
{
    Fixture f;
    f.window.setFailing(true);
    waitForTask(f.service->syncWindowMode(true));
    // The service takes over the new mode although the window calls failed; the error goes to the
    // log.
    QVERIFY(!f.service->compact());
    QVERIFY(CapturedLog::install().contains("Switch desktop window mode failed"));
}

void TestDesktopWindowService::trayMenuFollowsTheUnreadCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("openLabel");
    QTest::addColumn<QString>("quitLabel");
    QTest::addColumn<QString>("unreadLabel");
    QTest::addColumn<QStringList>("keys");

    const QStringList plain{"open", "quit"};
    const QStringList withUnread{"unread", "-", "open", "quit"};
    QTest::newRow("en, none") << 0 << "Open Varmesh"
                              << "Quit"
                              << "0 unread messages" << plain;
    QTest::newRow("en, one") << 1 << "Open Varmesh"
                             << "Quit"
                             << "1 unread messages" << withUnread;
    QTest::newRow("zh, many") << 12 << "打开 Varmesh"
                              << "退出"
                              << "12 条未读消息" << withUnread;
    QTest::newRow("ru, three") << 3 << "Открыть Varmesh"
                               << "Выход"
                               << "Непрочитанных сообщений: 3" << withUnread;
    QTest::newRow("negative counts as none") << -2 << "Open Varmesh"
                                             << "Quit"
                                             << "" << plain;
}

void TestDesktopWindowService::trayMenuFollowsTheUnreadCount()
{
    QFETCH(int, count);
    QFETCH(QString, openLabel);
    QFETCH(QString, quitLabel);
    QFETCH(QString, unreadLabel);
    QFETCH(QStringList, keys);

    Fixture f;
    waitForTask(f.service->updateTrayMenu(openLabel, quitLabel, count, unreadLabel));
    const QList<TrayMenuItem> menu = f.tray.menu();
    QCOMPARE(keysOf(menu), keys);
    // The count is kept as passed, even -2; only the menu treats a negative one as none.
    QCOMPARE(f.service->unreadCount(), count);
    // The open item is next to last in both layouts: index 0 of 2, or index 2 of 4.
    QCOMPARE(menu.at(menu.size() - 2).label, openLabel);
    QCOMPARE(menu.last().label, quitLabel);
    QVERIFY(menu.last().enabled);
    // Four keys mean the layout with unread messages. Its first entry only informs: it is
    // disabled, and a click on it is refused.
    if (keys.size() == 4) {
        QCOMPARE(menu.first().label, unreadLabel);
        QVERIFY(!menu.first().enabled);
        QVERIFY(!f.tray.clickMenuItem("unread"));
    }

    // Every build hands out fresh ids, so a click on an old menu finds nothing.
    const int oldOpenId = menu.at(menu.size() - 2).id;
    waitForTask(f.service->updateTrayMenu(openLabel, quitLabel, count, unreadLabel));
    QVERIFY(f.tray.menu().at(menu.size() - 2).id != oldOpenId);
    f.window.clearCalls();
    // clickMenuItem takes a key, so an outdated id can be sent only by emitting the signal
    // directly.
    Q_EMIT f.tray.menuItemClicked(oldOpenId);
    QVERIFY(f.window.calls().isEmpty());
}

// Each row lists events to replay in order on a fresh service, with the activity expected after
// the last one. Rows with several events check that a later one undoes exactly the state an
// earlier one set.
void TestDesktopWindowService::isWindowActive_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("active");

    QTest::newRow("at start") << QStringList{} << true;
    QTest::newRow("another application has the focus") << QStringList{"blur"} << false;
    QTest::newRow("focus back") << QStringList{"blur", "focus"} << true;
    QTest::newRow("minimised") << QStringList{"minimize"} << false;
    QTest::newRow("restored") << QStringList{"minimize", "restore"} << true;
    // The window was set to prevent closing, so a close request ends in hiding it.
    QTest::newRow("hidden by closing") << QStringList{"close"} << false;
    QTest::newRow("shown again by something else")
        << QStringList{"close", "shown", "focus"} << true;
    QTest::newRow("hidden by something else") << QStringList{"hidden"} << false;
    QTest::newRow("revealed after closing") << QStringList{"close", "reveal"} << true;
    // The row sends no restore or focus event of its own; reveal has to undo both states by
    // itself.
    QTest::newRow("minimised and blurred, revealed")
        << QStringList{"blur", "minimize", "reveal"} << true;
}

void TestDesktopWindowService::isWindowActive()
{
    QFETCH(QStringList, events);
    QFETCH(bool, active);

    Fixture f;
    // A name without a branch below is skipped, so a new event in the table needs its branch here.
    for (const QString& event : events) {
        if (event == "blur") {
            f.window.emitBlurred();
        } else if (event == "focus") {
            f.window.emitFocused();
        } else if (event == "minimize") {
            f.window.emitMinimized();
        } else if (event == "restore") {
            f.window.emitRestored();
        } else if (event == "close") {
            f.window.emitCloseRequested();
        } else if (event == "shown") {
            // Showing and hiding go straight to the window, past the service, which can learn of
            // them only through its bridge.
            f.window.show();
        } else if (event == "hidden") {
            f.window.hide();
        } else if (event == "reveal") {
            waitForTask(f.service->reveal());
        }
    }
    QCOMPARE(f.service->isWindowActive(), active);
}

void TestDesktopWindowService::revealBringsTheWindowBack()
{
    Fixture f;
    // Minimising before closing leaves two states to undo, so that reveal needs all of its steps.
    f.window.emitMinimized();
    f.window.emitCloseRequested();
    QVERIFY(!f.window.isVisible());
    QVERIFY(!f.service->visible());

    f.window.clearCalls();
    waitForTask(f.service->reveal());
    // Restore is expected only for a minimised window and comes first. The second reveal has
    // nothing to restore, but still shows and focuses, which brings a covered window to the front.
    QCOMPARE(f.window.calls(), (QStringList{"restore", "show", "focus"}));
    QVERIFY(f.service->visible());
    QVERIFY(!f.service->minimized());

    f.window.clearCalls();
    waitForTask(f.service->reveal());
    QCOMPARE(f.window.calls(), (QStringList{"show", "focus"}));
}

void TestDesktopWindowService::failedRevealIsLogged()
{
    Fixture f;
    f.window.emitCloseRequested();
    f.window.setFailing(true);
    waitForTask(f.service->reveal());
    QVERIFY(CapturedLog::install().contains("Reveal desktop window failed"));
    // The closed window could not be shown, so the service must go on reporting it as hidden.
    QVERIFY(!f.service->visible());
}

void TestDesktopWindowService::trayClicks()
{
    Fixture f;
    waitForTask(f.service->updateTrayMenu("Open Varmesh", "Quit", 2, "2 unread messages"));
    f.window.emitCloseRequested();
    f.window.clearCalls();

    // The right button opens the menu and leaves the window alone; the left one reveals the window
    // and opens no menu, so the pop-up count stays at 1 below.
    f.tray.rightClick();
    QCOMPARE(f.tray.popUps(), 1);
    QVERIFY(f.window.calls().isEmpty());

    f.tray.leftClick();
    // Checked without turning the event loop, so with the fakes the whole reveal must run within
    // the click.
    QCOMPARE(f.window.calls(), (QStringList{"show", "focus"}));
    QCOMPARE(f.tray.popUps(), 1);

    f.window.emitCloseRequested();
    f.window.clearCalls();
    QVERIFY(f.tray.clickMenuItem("open"));
    QCOMPARE(f.window.calls(), (QStringList{"show", "focus"}));
    QVERIFY(f.service->isWindowActive());

    // A left press or a right release alone does nothing.
    f.window.clearCalls();
    Q_EMIT f.tray.mouseDown();
    Q_EMIT f.tray.rightMouseUp();
    QVERIFY(f.window.calls().isEmpty());
    QCOMPARE(f.tray.popUps(), 1);
}

void TestDesktopWindowService::prepareQuitSignsOutOnceAndSecondCallAnswersAtOnce()
{
    Fixture f;
    SignOut signOut;
    // Long enough for the second call to be sent and answered while the first sign-out is still
    // running.
    signOut.duration = std::chrono::milliseconds(400);
    f.service->setOnBeforeQuit(signOut.callback());

    const auto first = f.prepareQuit();
    // The sign-out must have begun before the second call goes out; otherwise that call would not
    // meet a quit in progress.
    QTRY_COMPARE(signOut.runs, 1);
    const auto second = f.prepareQuit();
    QTRY_VERIFY(second->has_value());
    QVERIFY2(!first->has_value(), "the second call must not wait for the first sign-out");
    QVERIFY(second->value().isSuccess());

    QTRY_VERIFY(first->has_value());
    QVERIFY(first->value().isSuccess());
    QVERIFY(first->value().value().isNull());
    QCOMPARE(signOut.runs, 1);
    QVERIFY(f.service->quitting());
    QVERIFY(!CapturedLog::install().contains("Pre-quit sign out failed"));
}

void TestDesktopWindowService::prepareQuitWaitsAtMostFiveSeconds()
{
    Fixture f;
    SignOut signOut;
    // Far beyond the limit, so an answer within 20 s cannot come from the sign-out having
    // finished.
    signOut.duration = std::chrono::milliseconds(60000);
    f.service->setOnBeforeQuit(signOut.callback());

    waitUntilJustAfterAWholeSecond();
    QElapsedTimer clock;
    clock.start();
    const auto answer = f.prepareQuit();
    QTRY_VERIFY_WITH_TIMEOUT(answer->has_value(), 30000);
    const qint64 elapsed = clock.elapsed();
    // The limit runs on a precise timer; a loaded machine only makes the answer later.
    QVERIFY2(elapsed >= 5000 && elapsed < 20000, QByteArray::number(elapsed));
    // The host gets a success even when the time runs out, so that it can go on quitting; only the
    // log tells of the failure.
    QVERIFY(answer->value().isSuccess());
    QVERIFY(CapturedLog::install().contains("Pre-quit sign out failed"));
    QCOMPARE(signOut.runs, 1);
}

void TestDesktopWindowService::prepareQuitAnswersWhenDeferredDeletionsRunFirst()
{
    Fixture f;
    Release release;
    // The sign-out waits for a signal that the test emits, which lets the test choose what is
    // delivered right after it ends.
    f.service->setOnBeforeQuit(
        [&release]() -> QCoro::Task<void> { co_await qCoro(&release, &Release::released); });
    const auto answer = f.prepareQuit();
    // The call has to reach the service first, since a signal emitted before the sign-out waits
    // for it would be lost.
    QTRY_VERIFY(f.service->quitting());

    // The sign-out ends, and deferred deletions run before anything else is delivered, as
    // QTest::qWait and nested event loops do.
    Q_EMIT release.released();
    // Delivers only the calls queued for `release`, which resumes the waiting sign-out. The next
    // line carries out the pending deletions of all objects, while other events stay queued. An
    // answer that hung on an object deleted there would be lost.
    QCoreApplication::sendPostedEvents(&release, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QTRY_VERIFY_WITH_TIMEOUT(answer->has_value(), 15000);
    QVERIFY(answer->value().isSuccess());
    // This check decides the test: if the end of the sign-out were lost, the five-second limit
    // would still answer within the 15 s, but it would log this failure.
    QVERIFY(!CapturedLog::install().contains("Pre-quit sign out failed"));
}

void TestDesktopWindowService::failedSignOutStillAnswers()
{
    Fixture f;
    SignOut signOut;
    // With no duration set, the coroutine throws before it first suspends, so the error is already
    // in the task when the service looks at it.
    signOut.fails = true;
    f.service->setOnBeforeQuit(signOut.callback());
    const auto answer = f.prepareQuit();
    QTRY_VERIFY(answer->has_value());
    QVERIFY(answer->value().isSuccess());
    QVERIFY(CapturedLog::install().contains("Pre-quit sign out failed"));
    // The exception's own text must be logged too, not just the fact of a failure.
    QVERIFY(CapturedLog::install().contains("IM logout failed"));
}

void TestDesktopWindowService::otherMethodsAreAnsweredEmpty()
{
    Fixture f;
    SignOut signOut;
    f.service->setOnBeforeQuit(signOut.callback());
    // An unknown method gets a success with null instead of an error, and must neither start the
    // sign-out nor mark the service as quitting.
    const auto answer = f.prepareQuit(QStringLiteral("somethingElse"));
    QTRY_VERIFY(answer->has_value());
    QVERIFY(answer->value().isSuccess());
    QVERIFY(answer->value().value().isNull());
    QCOMPARE(signOut.runs, 0);
    QVERIFY(!f.service->quitting());
}

void TestDesktopWindowService::trayQuitSignsOutDestroysAndEndsTheProcess()
{
    Fixture f;
    SignOut signOut;
    signOut.duration = std::chrono::milliseconds(200);
    f.service->setOnBeforeQuit(signOut.callback());
    // Both labels are the same on purpose of the click below: items are found by key, so equal
    // labels do not confuse them.
    waitForTask(f.service->updateTrayMenu("Quit", "Quit", 0, ""));
    f.window.clearCalls();

    m_exitClock.start();
    QVERIFY(f.tray.clickMenuItem("quit"));
    // The sign-out starts within the click, but the tray must stay until it has ended 200 ms
    // later.
    QCOMPARE(signOut.runs, 1);
    QVERIFY(!f.tray.isDestroyed());
    QTRY_VERIFY(f.window.isDestroyed());
    QVERIFY(f.tray.isDestroyed());
    // Close prevention is lifted before the window is destroyed.
    QCOMPARE(f.window.calls(), (QStringList{"preventClose false", "destroy"}));

    // The host's hand-shake that the destroyed window starts is answered at once.
    const auto answer = f.prepareQuit();
    QTRY_VERIFY_WITH_TIMEOUT(answer->has_value(), 3000);
    // Both quit roads share one sign-out: the tray has already run it, so the host's call must not
    // start another.
    QCOMPARE(signOut.runs, 1);

    QTRY_VERIFY_WITH_TIMEOUT(m_exitCode.has_value(), 20000);
    QCOMPARE(*m_exitCode, 0);
    // The 2 s run on a precise timer after the sign-out; a loaded machine only makes them longer.
    QVERIFY2(m_exitAfterMs >= 2000 && m_exitAfterMs < 15000, QByteArray::number(m_exitAfterMs));
}

void TestDesktopWindowService::trayQuitGoesOnWhenTheTrayCannotBeRemoved()
{
    Fixture f;
    waitForTask(f.service->updateTrayMenu("Open", "Quit", 0, ""));
    // A failed tray removal is logged and must not stop the later steps: the window still goes and
    // the process still ends. No sign-out is set either, so quitting has to work without one.
    f.tray.setFailingDestroy(true);
    QVERIFY(f.tray.clickMenuItem("quit"));
    QTRY_VERIFY(f.window.isDestroyed());
    QVERIFY(CapturedLog::install().contains("Destroy tray icon failed"));
    QVERIFY(!f.window.isPreventClose());
    QTRY_VERIFY_WITH_TIMEOUT(m_exitCode.has_value(), 20000);
}

void TestDesktopWindowService::processEndsNoEarlierThanTwoSecondsAfterTrayQuit()
{
    Fixture f;
    waitForTask(f.service->updateTrayMenu("Open", "Quit", 0, ""));
    // With no sign-out, nothing adds to the two seconds, so a timer firing up to 100 ms early
    // shows as less than 2000. In the test with a 200 ms sign-out the same error would be hidden,
    // because the clock starts before the click.
    waitUntilJustAfterAWholeSecond();
    m_exitClock.start();
    QVERIFY(f.tray.clickMenuItem("quit"));
    QTRY_VERIFY_WITH_TIMEOUT(m_exitCode.has_value(), 20000);
    QVERIFY2(m_exitAfterMs >= 2000 && m_exitAfterMs < 15000, QByteArray::number(m_exitAfterMs));
}

// An application object without a GUI is enough, since window and tray are fakes; the tests need
// no display.
QTEST_GUILESS_MAIN(TestDesktopWindowService)
#include "tst_desktop_window_service.moc"
