// The main window's set-up: the engine it creates, the bridges it registers and in which order,
// and the sizes it takes before the application sets its own.

#include "app_engine.h"
#include "bridges/bridge_keys.h"
#include "core/platform/open_panel.h"
#include "core/platform/plugin_registry.h"
#include "core/platform/preference_store.h"
#include "core/platform/tray_icon.h"
#include "core/platform/window_manager.h"
#include "main_window.h"

#include <QTemporaryDir>
#include <QTest>

class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void awakeRegistersTheBridgesInOrderAndTakesTheFullSize();

private:
    QTemporaryDir m_home;
};

void TestMainWindow::initTestCase()
{
    // The preference store opens in the user's data directory.
    qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
}

void TestMainWindow::awakeRegistersTheBridgesInOrderAndTakesTheFullSize()
{
    MainWindow window;
    QVERIFY(!MainWindow::engineMessenger);
    window.awake();
    QVERIFY(window.engine());
    QCOMPARE(MainWindow::engineMessenger.data(), &window.engine()->messenger());

    const PluginRegistry& registry = window.engine()->registry();
    QCOMPARE(registry.registrationOrder(),
             (QStringList{BridgeKeys::filePanels, BridgeKeys::localNotifications,
                          BridgeKeys::packageInfo, BridgeKeys::clipboard, BridgeKeys::screenInfo,
                          BridgeKeys::preferenceStore, BridgeKeys::secureStore,
                          QStringLiteral("varmesh/im_sdk"), BridgeKeys::trayIcon,
                          BridgeKeys::urlOpener, BridgeKeys::webView, BridgeKeys::windowManager}));
    QVERIFY(registry.bridge<OpenPanel>());
    QVERIFY(registry.bridge<PreferenceStore>());
    QVERIFY(registry.bridge<TrayIcon>());
    QVERIFY(registry.bridge<WindowManager>());

    QCOMPARE(window.minimumSize(), QSize(1280, 800));
    QCOMPARE(window.size(), QSize(1280, 800));
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
