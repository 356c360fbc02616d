// The package and screen information of the Linux host.

#include "bridges/linux_package_info.h"
#include "bridges/linux_screen_info.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

class TestLinuxPlatformInfo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reportsTheBuild() {
        const LinuxPackageInfo info;
        QCOMPARE(info.version(), QStringLiteral(EXPECTED_VERSION));
        QCOMPARE(info.buildNumber(), QStringLiteral(EXPECTED_BUILD_NUMBER));
        const QString store = QStringLiteral(EXPECTED_INSTALLER_STORE);
        QCOMPARE(info.installerStore(), store.isEmpty() ? std::nullopt : std::optional(store));
    }

    void listsTheDisplaysPrimaryFirst() {
        const LinuxScreenInfo info;
        const QList<DisplayInfo> displays = info.displays();
        QCOMPARE(displays.size(), QGuiApplication::screens().size());
        QVERIFY(!displays.isEmpty());

        const QScreen* primary = QGuiApplication::primaryScreen();
        QVERIFY(displays.first().primary);
        QCOMPARE(displays.first().name, primary->name());
        QCOMPARE(displays.first().geometry, primary->geometry());
        QCOMPARE(displays.first().availableGeometry, primary->availableGeometry());
        QCOMPARE(displays.first().devicePixelRatio, primary->devicePixelRatio());
        QCOMPARE(info.primaryDisplay()->name, primary->name());
    }
};

QTEST_MAIN(TestLinuxPlatformInfo)
#include "tst_linux_platform_info.moc"
