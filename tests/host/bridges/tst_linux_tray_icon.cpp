// The tray icon on QSystemTrayIcon: the menu it builds, the clicks it reports and its removal.
// Works without a tray host: the icon is then simply not shown.

#include "bridges/linux_tray_icon.h"
#include "core/platform/binary_messenger.h"
#include "core/platform/desktop_window_service.h"
#include "core/platform/process_exit.h"
#include "support/fake_window_manager.h"
#include "support/wait_for_task.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

class TestLinuxTrayIcon : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void menuHoldsTheItemsAndReportsClicks();
    void theMenuIsTheIconsOwnAndItsQuitReachesTheApp();
    void clicksOnTheIconBecomePressAndRelease();
    void undecodableImageIsRefused();
    void destroyRemovesTheIconForGood();
    void iconOfAWindowComesAfterItsFirstFrame();
};

void TestLinuxTrayIcon::menuHoldsTheItemsAndReportsClicks()
{
    LinuxTrayIcon tray;
    QSignalSpy clicks(&tray, &TrayIcon::menuItemClicked);
    tray.setContextMenu({
        {TrayMenuItem::Kind::Normal, 7, "unread", "3 unread messages", false},
        {TrayMenuItem::Kind::Separator, 0, {}, {}, false},
        {TrayMenuItem::Kind::Normal, 8, "open", "Open Varmesh", true},
        {TrayMenuItem::Kind::Normal, 9, "quit", "Q&A & Quit", true},
    });
    const QList<QAction*> actions = tray.menu()->actions();
    QCOMPARE(actions.size(), 4);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("3 unread messages"));
    QVERIFY(!actions.at(0)->isEnabled());
    QVERIFY(actions.at(1)->isSeparator());
    QVERIFY(actions.at(2)->isEnabled());
    QCOMPARE(actions.at(3)->text(), QStringLiteral("Q&&A && Quit"));

    actions.at(3)->trigger();
    actions.at(0)->trigger();
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks.first().first().toInt(), 9);

    // A new menu replaces the old one entirely.
    tray.setContextMenu({{TrayMenuItem::Kind::Normal, 10, "open", "打开 Varmesh", true}});
    QCOMPARE(tray.menu()->actions().size(), 1);
    QCOMPARE(tray.menu()->actions().first()->text(), QStringLiteral("打开 Varmesh"));
}

void TestLinuxTrayIcon::theMenuIsTheIconsOwnAndItsQuitReachesTheApp()
{
    std::optional<int> exitCode;
    setProcessExitHandlerForTesting([&exitCode](int code) { exitCode = code; });
    LinuxTrayIcon tray;
    FakeWindowManager window;
    BinaryMessenger messenger;
    DesktopWindowService service;
    waitForTask(service.initialize({&window, &tray, &messenger}));
    // Until the application sets its menu, the icon has none.
    QVERIFY(!tray.systemTrayIcon()->contextMenu());

    waitForTask(service.updateTrayMenu("Open Varmesh", "Quit", 2, "2 unread messages"));
    QMenu* menu = tray.systemTrayIcon()->contextMenu();
    QVERIFY(menu);
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        texts << action->text();
    }
    QCOMPARE(texts, (QStringList{"2 unread messages", "", "Open Varmesh", "Quit"}));

    // The platform's menu opens on the press; the click that follows must not open it again.
    menu->popup(QPoint(10, 10));
    const QRect shownAt = menu->geometry();
    Q_EMIT tray.systemTrayIcon()->activated(QSystemTrayIcon::Context);
    QVERIFY(menu->isVisible());
    QCOMPARE(menu->geometry(), shownAt);

    menu->actions().last()->trigger();
    QTRY_VERIFY(window.isDestroyed());
    QVERIFY(!tray.systemTrayIcon());
    QTRY_VERIFY_WITH_TIMEOUT(exitCode.has_value(), 20000);
    setProcessExitHandlerForTesting({});
}

void TestLinuxTrayIcon::clicksOnTheIconBecomePressAndRelease()
{
    LinuxTrayIcon tray;
    QStringList events;
    connect(&tray, &TrayIcon::mouseDown, this, [&]() { events << "down"; });
    connect(&tray, &TrayIcon::mouseUp, this, [&]() { events << "up"; });
    connect(&tray, &TrayIcon::rightMouseDown, this, [&]() { events << "rightDown"; });
    connect(&tray, &TrayIcon::rightMouseUp, this, [&]() { events << "rightUp"; });
    Q_EMIT tray.systemTrayIcon()->activated(QSystemTrayIcon::Trigger);
    Q_EMIT tray.systemTrayIcon()->activated(QSystemTrayIcon::Context);
    Q_EMIT tray.systemTrayIcon()->activated(QSystemTrayIcon::MiddleClick);
    QCOMPARE(events, (QStringList{"down", "up", "rightDown", "rightUp"}));
}

void TestLinuxTrayIcon::undecodableImageIsRefused()
{
    LinuxTrayIcon tray;
    QVERIFY_THROWS_EXCEPTION(TrayIconError,
                             tray.setIcon(QByteArray("not an image").toBase64(), 18));

    QFile asset(QStringLiteral(":/assets/icons/tray/tray_icon.png"));
    QVERIFY(asset.open(QIODevice::ReadOnly));
    tray.setIcon(asset.readAll().toBase64(), 18);
    QVERIFY(!tray.systemTrayIcon()->icon().isNull());
}

void TestLinuxTrayIcon::destroyRemovesTheIconForGood()
{
    LinuxTrayIcon tray;
    QSignalSpy clicks(&tray, &TrayIcon::menuItemClicked);
    tray.setContextMenu({{TrayMenuItem::Kind::Normal, 1, "open", "Open", true}});
    tray.destroy();
    QVERIFY(!tray.systemTrayIcon());
    tray.destroy();
    tray.setToolTip(QStringLiteral("Varmesh"));
    tray.setContextMenu({{TrayMenuItem::Kind::Normal, 2, "quit", "Quit", true}});
    tray.popUpContextMenu();
    QCOMPARE(tray.menu()->actions().size(), 1);
    QCOMPARE(clicks.size(), 0);
}

// What the program sets at start-up reaches the icon made after the window's first frame.
void TestLinuxTrayIcon::iconOfAWindowComesAfterItsFirstFrame()
{
    QQuickWindow window;
    LinuxTrayIcon tray(&window);
    QFile asset(QStringLiteral(":/assets/icons/tray/tray_icon.png"));
    QVERIFY(asset.open(QIODevice::ReadOnly));
    tray.setIcon(asset.readAll().toBase64(), 18);
    tray.setToolTip(QStringLiteral("Varmesh"));
    tray.setContextMenu({{TrayMenuItem::Kind::Normal, 1, "open", "Open", true}});
    QVERIFY(!tray.systemTrayIcon());

    window.resize(200, 200);
    window.show();
    QTRY_VERIFY(tray.systemTrayIcon());
    QVERIFY(!tray.systemTrayIcon()->icon().isNull());
    QCOMPARE(tray.systemTrayIcon()->toolTip(), QStringLiteral("Varmesh"));
    QCOMPARE(tray.systemTrayIcon()->contextMenu(), tray.menu());
}

QTEST_MAIN(TestLinuxTrayIcon)
#include "tst_linux_tray_icon.moc"
