// A later launch's reopen request as the host answers it: every application window comes back
// shown, restored and active when none is visible, and nothing changes while one is.

#include "app_delegate.h"
#include "host_application.h"

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <optional>

namespace {

// The offscreen platform cannot raise a window; it says so once for every raise.
const char* const kRaised = "This plugin does not support raise()";

} // namespace

class TestHostReopen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withoutVisibleWindowsEveryWindowComesBack_data();
    void withoutVisibleWindowsEveryWindowComesBack();
    void aVisibleWindowLeavesEverythingAsItIs();
};

void TestHostReopen::withoutVisibleWindowsEveryWindowComesBack_data()
{
    QTest::addColumn<bool>("withTrayIcon");
    QTest::newRow("no tray") << false;
    QTest::newRow("the tray icon's window is shown") << true;
}

void TestHostReopen::withoutVisibleWindowsEveryWindowComesBack()
{
    QFETCH(bool, withTrayIcon);
    AppDelegate delegate;
    HostApplication host(&delegate);
    QWindow hidden;
    hidden.resize(400, 300);
    QWindow minimized;
    minimized.resize(400, 300);
    minimized.showMinimized();
    // A window of the kind an XEmbed tray shows the icon in.
    std::optional<QWindow> trayIcon;
    if (withTrayIcon) {
        trayIcon.emplace();
        trayIcon->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
        trayIcon->resize(22, 22);
        trayIcon->show();
    }

    // Both application windows are raised, the tray icon's is not.
    QTest::ignoreMessage(QtWarningMsg, kRaised);
    QTest::ignoreMessage(QtWarningMsg, kRaised);
    QTest::failOnWarning(kRaised);
    host.reopen();

    QVERIFY(hidden.isVisible());
    QVERIFY(minimized.isVisible());
    QVERIFY(!(minimized.windowStates() & Qt::WindowMinimized));
    // Each window is made active in turn; the last one keeps the focus.
    QTRY_VERIFY(QGuiApplication::focusWindow() == &hidden ||
                QGuiApplication::focusWindow() == &minimized);
}

void TestHostReopen::aVisibleWindowLeavesEverythingAsItIs()
{
    AppDelegate delegate;
    HostApplication host(&delegate);
    QWindow shown;
    shown.resize(400, 300);
    shown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    QWindow hidden;
    hidden.resize(400, 300);
    QWindow other;
    other.resize(400, 300);
    other.show();
    other.requestActivate();
    QTRY_COMPARE(QGuiApplication::focusWindow(), &other);

    QTest::failOnWarning(kRaised);
    host.reopen();
    QTest::qWait(50);

    QVERIFY(!hidden.isVisible());
    QCOMPARE(QGuiApplication::focusWindow(), &other);
    QVERIFY(delegate.applicationShouldHandleReopen(true));
}

QTEST_MAIN(TestHostReopen)
#include "tst_host_reopen.moc"
