// Shows one view for a person to look at: `varmesh_ui_gallery <scene> <language>` with the scene
// gallery, consent, agreement, update-optional, update-forced or toast and the language zh, ru
// or en. The agreement page comes from the local server started in this process.

#include "bridges/linux_web_view.h"
#include "core/l10n/locale_notifier.h"
#include "core/platform/platform_bridge_providers.h"
#include "core/state/provider_container.h"
#include "features/app_update/models/app_update_check.h"
#include "features/app_update/presentation/widgets/app_update_dialog.h"
#include "localserver/testing/test_server.h"
#include "shared/widgets/app_toast.h"
#include "support/qml_host.h"

#include <QGuiApplication>
#include <QTimer>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <cstdio>

namespace {

// The empty page behind the update dialogs and the toast. The Material settings on its root are
// passed down to the controls inside it.
const QByteArray kPage = R"(
    import QtQuick
    import QtQuick.Controls.Material
    import Varmesh.Theme
    Rectangle {
        color: AppTheme.pageBackground
        Material.theme: Material.Light
        Material.accent: AppTheme.brand
        Material.primary: AppTheme.brand
        Material.foreground: AppTheme.ink
    })";

// The consent page is the first item of a StackView, so it is shown as a page in a stack and not
// as a loose item.
const QByteArray kConsent = R"(
    import QtQuick
    import QtQuick.Controls.Material
    import Varmesh.Privacy
    import Varmesh.Theme
    Rectangle {
        color: AppTheme.pageBackground
        Material.theme: Material.Light
        Material.accent: AppTheme.brand
        Material.primary: AppTheme.brand
        Material.foreground: AppTheme.ink
        StackView {
            anchors.fill: parent
            initialItem: FirstLaunchPrivacyDialog {}
        }
    })";

// Only the forced flag differs between the two update scenes; the release and its notes stay the
// same, so their pictures can be compared directly.
AppUpdateCheck sampleCheck(bool forced)
{
    AppRelease release;
    release.version = QStringLiteral("2.4.0");
    release.build = 240;
    // Keyed by language code, with the same three languages that the scenes accept.
    release.notes = {
        {QStringLiteral("zh"),
         QStringLiteral("• 翻译更快更准确\n• 会话列表滚动更流畅\n• 修复了若干问题")},
        {QStringLiteral("ru"),
         QStringLiteral("• Быстрее и точнее перевод\n• Плавнее прокрутка списка чатов\n"
                        "• Исправлены ошибки")},
        {QStringLiteral("en"), QStringLiteral("• Faster, more accurate translation\n"
                                              "• Smoother scrolling of the chat list\n"
                                              "• Bug fixes")}};
    release.storeUrl = QStringLiteral("https://apps.example/varmesh");
    AppUpdateCheck check;
    check.info = {true, forced, release};
    // A fixed target, independent of the system the gallery runs on.
    check.target = {QStringLiteral("macos"), UpdateChannel::store};
    return check;
}

// A language other than zh or ru gets the English text.
QString toastMessage(const QString& language)
{
    if (language == QLatin1String("zh")) {
        return QStringLiteral("网络连接失败，请稍后重试");
    }
    if (language == QLatin1String("ru")) {
        return QStringLiteral("Нет соединения с сетью, повторите позже");
    }
    return QStringLiteral("No network connection, please try again later");
}

} // namespace

int main(int argc, char** argv)
{
    // Qt WebEngine has to be initialised before the application object is created.
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    // Taken from the application and not from argv, because Qt removes the options it handles
    // itself; the scene and the language then stay at positions 1 and 2. A missing argument falls
    // back to gallery or en.
    const QStringList args = app.arguments();
    const QString scene = args.value(1, QStringLiteral("gallery"));
    const QString language = args.value(2, QStringLiteral("en"));

    // Started for every scene, although only the agreement scene loads a page from it. If it does
    // not run, the program ends with 1 before a window appears.
    localserver::TestServer server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "local server: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    // Declared before the host, whose container is given a pointer to it, so it is destroyed after
    // the host.
    LinuxWebView webView;

    // The gallery gets a wide window, the agreement a medium one, and the remaining scenes a
    // narrow one of 400 by 560.
    const QSize size = scene == QLatin1String("gallery")     ? QSize(1560, 960)
                       : scene == QLatin1String("agreement") ? QSize(800, 640)
                                                             : QSize(400, 560);
    QmlHost host(size);
    // The web view and the language are set before a page is loaded, so the page finds them from
    // the start.
    host.container().overrideWithValue<WebView>(webViewProvider, &webView);
    host.container().read(localeProvider).setLocale(QLocale(language));
    host.window().setPosition(0, 0);

    // Stays null if loading fails, which ends the program with 1 below.
    QQuickItem* root = nullptr;
    if (scene == QLatin1String("gallery")) {
        root = host.load(QUrl(QStringLiteral("qrc:/varmesh/gallery/WidgetGallery.qml")));
    } else if (scene == QLatin1String("consent")) {
        root = host.loadQml(kConsent);
    } else if (scene == QLatin1String("agreement")) {
        // With the language ru the path is /agreements/ru/privacy-policy.html, on the address of
        // the server started above.
        const QString url = server.baseUrl().toString() + QStringLiteral("/agreements/") +
                            language + QStringLiteral("/privacy-policy.html");
        root = host.load(QUrl(QStringLiteral("qrc:/Varmesh/Legal/WebViewPage.qml")),
                         {{QStringLiteral("url"), url}, {QStringLiteral("titleKey"), "privacy"}});
    } else {
        // Serves the update and toast scenes, which put something over this page further down. An
        // unknown scene name also ends here and shows just the empty page.
        root = host.loadQml(kPage);
    }
    if (!root || !host.show()) {
        return 1;
    }

    // Only the exact name "update-forced" gives the forced dialog; another name starting with
    // "update-" gives the optional one.
    if (scene.startsWith(QLatin1String("update-"))) {
        AppUpdateDialog::show(root, sampleCheck(scene == QLatin1String("update-forced")),
                              host.container());
    } else if (scene == QLatin1String("toast")) {
        // Shown again before it would fade, so it stays for the picture.
        auto* timer = new QTimer(&app);
        // The page is captured as a plain pointer; it stays valid because host lives until
        // app.exec() has returned. The language is copied.
        QObject::connect(timer, &QTimer::timeout, &app, [root, language]() {
            AppToast::instance().error(root, toastMessage(language));
        });
        timer->start(2400);
        // The timer first fires after 2400 ms, so the first toast has to be shown by hand.
        AppToast::instance().error(root, toastMessage(language));
    }
    return app.exec();
}
