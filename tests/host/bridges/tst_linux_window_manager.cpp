// The window manager on a real window of the offscreen platform.

#include "bridges/linux_window_manager.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

class TestLinuxWindowManager : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void refusesCloseWhilePrevented() {
        QQuickWindow window;
        LinuxWindowManager manager(&window);
        QSignalSpy closeRequested(&manager, &WindowManager::closeRequested);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        manager.setPreventClose(true);
        QVERIFY(manager.isPreventClose());
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QCOMPARE(closeRequested.count(), 1);

        manager.setPreventClose(false);
        QVERIFY(window.close());
        QVERIFY(!window.isVisible());
        QCOMPARE(closeRequested.count(), 1);
    }

    void setsSizes() {
        QQuickWindow window;
        LinuxWindowManager manager(&window);
        window.show();

        manager.setMinimumSize(QSize(360, 520));
        manager.setSize(QSize(400, 560));
        QCOMPARE(window.minimumSize(), QSize(360, 520));
        QCOMPARE(window.size(), QSize(400, 560));

        manager.setMinimumSize(QSize(1024, 640));
        manager.setSize(QSize(1280, 800));
        QCOMPARE(window.minimumSize(), QSize(1024, 640));
        QCOMPARE(window.size(), QSize(1280, 800));
    }

    void centresOnTheScreen_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("smaller than the screen") << QSize(400, 300);
        QTest::newRow("larger than the screen") << QSize(4000, 3000);
    }
    void centresOnTheScreen() {
        QFETCH(QSize, size);
        QQuickWindow window;
        LinuxWindowManager manager(&window);
        window.resize(size);
        window.setPosition(5, 7);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect available = window.screen()->availableGeometry();

        manager.center();

        const QRect frame = window.frameGeometry();
        if (size.width() < available.width()) {
            QCOMPARE(frame.center(), available.center());
        } else {
            QCOMPARE(frame.topLeft(), available.topLeft());
        }
    }

    void hidesAndShowsWithEvents() {
        QQuickWindow window;
        LinuxWindowManager manager(&window);
        QSignalSpy shown(&manager, &WindowManager::shown);
        QSignalSpy hidden(&manager, &WindowManager::hidden);

        manager.show();
        QVERIFY(manager.isVisible());
        QCOMPARE(shown.count(), 1);

        manager.hide();
        QVERIFY(!manager.isVisible());
        QVERIFY(!window.isVisible());
        QCOMPARE(hidden.count(), 1);
    }

    void reportsMinimiseAndRestore() {
        QQuickWindow window;
        LinuxWindowManager manager(&window);
        QSignalSpy minimized(&manager, &WindowManager::minimized);
        QSignalSpy restored(&manager, &WindowManager::restored);
        window.show();

        window.setWindowStates(Qt::WindowMinimized);
        QTRY_COMPARE(minimized.count(), 1);
        QVERIFY(manager.isMinimized());

        manager.restore();
        QTRY_COMPARE(restored.count(), 1);
        QVERIFY(!manager.isMinimized());
        QCOMPARE(minimized.count(), 1);
    }

    void reportsFocusAndBlur() {
        QQuickWindow window;
        QQuickWindow other;
        LinuxWindowManager manager(&window);
        QSignalSpy focused(&manager, &WindowManager::focused);
        QSignalSpy blurred(&manager, &WindowManager::blurred);
        window.show();
        other.show();
        other.requestActivate();
        QTRY_VERIFY(other.isActive());
        focused.clear();
        blurred.clear();

        manager.focus();
        QTRY_VERIFY(manager.isFocused());
        QCOMPARE(focused.count(), 1);

        other.requestActivate();
        QTRY_COMPARE(blurred.count(), 1);
        QVERIFY(!manager.isFocused());
    }

    void destroyReleasesTheWindowAndAsksToQuit() {
        QQuickWindow window;
        LinuxWindowManager manager(&window);
        QSignalSpy quitRequested(&manager, &LinuxWindowManager::quitRequested);
        QSignalSpy closeRequested(&manager, &WindowManager::closeRequested);
        manager.setPreventClose(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        manager.destroy();

        QCOMPARE(quitRequested.count(), 1);
        QVERIFY(!window.isVisible());
        QVERIFY(!window.handle());
        QCOMPARE(closeRequested.count(), 0);

        manager.show();
        manager.destroy();
        QVERIFY(!window.isVisible());
        QCOMPARE(quitRequested.count(), 1);
    }
};

QTEST_MAIN(TestLinuxWindowManager)
#include "tst_linux_window_manager.moc"
