// The tray icon on QSystemTrayIcon: the menu it builds, the clicks it reports and its removal.
// Works without a tray host: the icon is then simply not shown.

#include "bridges/linux_tray_icon.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

class TestLinuxTrayIcon : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void menuHoldsTheItemsAndReportsClicks();
    void clicksOnTheIconBecomePressAndRelease();
    void undecodableImageIsRefused();
    void destroyRemovesTheIconForGood();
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

QTEST_MAIN(TestLinuxTrayIcon)
#include "tst_linux_tray_icon.moc"
