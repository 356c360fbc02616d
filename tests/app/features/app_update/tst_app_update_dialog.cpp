// The update dialog and its state, loaded offscreen; the automatic prompt and the gate against
// the local server.

#include "app/core/logger/captured_log.h"
#include "app/core/network/api_base_url.h"
#include "app/core/network/fake_package_info.h"
#include "core/config/package_info_provider.h"
#include "core/l10n/locale_notifier.h"
#include "core/platform/platform_bridge_providers.h"
#include "core/router/root_navigator.h"
#include "core/state/provider_container.h"
#include "features/app_update/presentation/widgets/app_update_dialog.h"
#include "features/app_update/presentation/widgets/app_update_dialog_state.h"
#include "features/app_update/presentation/widgets/app_update_prompt.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"
#include "support/fake_url_opener.h"
#include "support/qml_host.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace localserver;

namespace {

// Build 120 lies above build "1" in the host's fake package info, so a published release with this
// number counts as an update.
constexpr auto kRelease = "1.2.0";
constexpr qint64 kBuild = 120;
const QString kStoreUrl = QStringLiteral("https://store.example/app/varmesh");

// Gives each test its own window, container and fakes. The overrides are made in the constructor,
// so the test body finds them in place when it first uses the container.
struct Host : QmlHost {
    FakeUrlOpener opener;
    FakePackageInfo packageInfo{QStringLiteral("1.0.0"), QStringLiteral("1")};

    Host()
    {
        container().overrideWithValue<UrlOpener>(urlOpenerProvider, &opener);
        container().overrideWithValue<PackageInfo>(packageInfoProvider, &packageInfo);
    }

    // The search starts at the window's content item and not at the page, because an open popup
    // puts its items in the window's overlay, outside the page.
    QQuickItem* overlayItem(const QString& name) { return findItem(window().contentItem(), name); }
    QList<QQuickItem*> overlayItems(const QString& name)
    {
        return findItems(window().contentItem(), name);
    }
    // False also when there is no such item (the dialog has gone).
    bool shows(const QString& name)
    {
        QQuickItem* item = overlayItem(name);
        return item && item->isVisible();
    }
    bool enables(const QString& name)
    {
        QQuickItem* item = overlayItem(name);
        return item && item->isEnabled();
    }
};

// Builds the result of an update check by hand, so the dialog tests need no published release. The
// notes carry three languages, which lets the locale decide the text, and the target is fixed,
// whatever platform runs the test.
AppUpdateCheck checkOf(bool forced, const QString& storeUrl = kStoreUrl)
{
    AppRelease release;
    release.version = QString::fromLatin1(kRelease);
    release.build = kBuild;
    release.notes = {{QStringLiteral("en"), QStringLiteral("Faster sign-in")},
                     {QStringLiteral("ru"), QStringLiteral("Быстрый вход")},
                     {QStringLiteral("zh"), QStringLiteral("更快登录")}};
    release.storeUrl = storeUrl;
    return AppUpdateCheck{AppUpdateInfo{true, forced, release},
                          UpdateTarget{QStringLiteral("macos"), UpdateChannel::store}};
}

// The placeholder makes a missing item fail a comparison visibly, where an empty string could pass
// for an item without text.
QString textOf(QQuickItem* item)
{
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

// Searches inside the given button only, since the labels of the skip, later and update buttons
// share one object name.
QString labelOf(QQuickItem* button)
{
    return textOf(findItem(button, QStringLiteral("buttonLabel")));
}

// The flag and the check are parameters by value, so they live in the coroutine's frame for as
// long as the dialog is open. The container is a reference and has to outlive its use in show().
QCoro::Task<void> showUntilClosed(QQuickItem* page, AppUpdateCheck check,
                                  ProviderContainer& container, std::shared_ptr<bool> closed)
{
    co_await AppUpdateDialog::show(page, std::move(check), container);
    *closed = true;
}

// Shows the dialog for `check` over `page`; the flag turns true when it has closed.
std::shared_ptr<bool> showDialog(Host& host, QQuickItem* page, AppUpdateCheck check)
{
    auto closed = std::make_shared<bool>(false);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. The shared flag is then the test's only sign that the dialog has closed.
    showUntilClosed(page, std::move(check), host.container(), closed);
    return closed;
}

// Works like showUntilClosed: the flag is set only after maybeShow() has ended, which includes the
// time a dialog it opened stays on screen.
QCoro::Task<void> promptUntilDone(ProviderContainer& container, std::shared_ptr<bool> done)
{
    co_await AppUpdatePrompt::maybeShow(container);
    *done = true;
}

// Runs the automatic prompt; the flag turns true when it has ended.
std::shared_ptr<bool> prompt(Host& host)
{
    auto done = std::make_shared<bool>(false);
    promptUntilDone(host.container(), done);
    return done;
}

// The dialog on screen (a popup, not an item of the window's tree), or nullptr.
QObject* dialogOf(Host& host)
{
    // findChildren follows QObject ownership and not the visual tree, which is how it reaches a
    // popup object.
    const QList<QObject*> objects = host.window().contentItem()->findChildren<QObject*>();
    for (QObject* object : objects) {
        // The dialog is recognised by its dialogState property, and the first object that has one
        // is returned.
        if (object->property("dialogState").isValid()) {
            return object;
        }
    }
    return nullptr;
}

// Gives nullptr when no dialog is open or its property holds another type, so callers check the
// result before use. The pointer should not be kept beyond the life of the dialog.
AppUpdateDialogState* stateOf(Host& host)
{
    QObject* dialog = dialogOf(host);
    return dialog ? qobject_cast<AppUpdateDialogState*>(
                        dialog->property("dialogState").value<QObject*>())
                  : nullptr;
}

// Closes the dialog as no user can, so that nothing waits for it once the test ends.
void closeFromOutside(Host& host, const std::shared_ptr<bool>& closed)
{
    // With the dialog already gone nothing is invoked, and the wait below just confirms the flag.
    if (QObject* dialog = dialogOf(host)) {
        QMetaObject::invokeMethod(dialog, "close");
    }
    QTRY_VERIFY(*closed);
}

// The update button serves as the mark of an open dialog because optional and forced updates both
// show it, while skip and later are hidden for a forced one.
bool dialogShown(Host& host)
{
    return host.shows(QStringLiteral("updateNowButton"));
}

} // namespace

// Tests come in two groups. The dialog tests pass a hand-made check straight to showDialog(),
// while the prompt and gate tests publish a release on the local server and let the app find it.
// The server is shared by the whole run and reset before each test; each test creates its own
// Host.
class TestAppUpdateDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void texts_data();
    void texts();
    void skipStoresTheBuildAndCloses();
    void laterClosesAndStoresNothing();
    void updateNowOpensTheStoreAndCloses();
    void storeThatCannotBeOpenedKeepsTheDialog_data();
    void storeThatCannotBeOpenedKeepsTheDialog();
    void optionalUpdateIsDismissible_data();
    void optionalUpdateIsDismissible();
    void forcedUpdateStaysOpen();
    void dialogOpenWhenTheWindowGoesAwayEndsQuietly();

    void promptShowsAnUpdateOnceAtATime();
    void promptShowsNothingWithoutAnUpdate_data();
    void promptShowsNothingWithoutAnUpdate();
    void gateShowsItsContentAndPromptsAfterTheFirstFrame();

private:
    // The caller checks the response, so a release the server refused fails the test at that point
    // and not later as a dialog that never appears.
    TestResponse publish(const QJsonObject& release)
    {
        return m_client->dev("POST", QStringLiteral("/__dev/app-releases"), release);
    }

    // Declared before the client, so the client, which is built from the server's address and key,
    // is destroyed first.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TestClient> m_client;
};

void TestAppUpdateDialog::initTestCase()
{
    CapturedLog::install();
    m_server = std::make_unique<TestServer>();
    // Checked before the client is made, because the address and key are taken from the running
    // server.
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    m_client = std::make_unique<TestClient>(m_server->baseUrl(), m_server->devKey());
    useApiBaseUrl(m_server->baseUrl().toString());
}

void TestAppUpdateDialog::init()
{
    // The dialog's bindings never see a state that has gone, not even while it closes.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("AppUpdateDialog\\.qml")));
    // Without this, a release published by one test would still be there for the next, and the "no
    // release" row would see an update.
    QVERIFY(m_client->dev("POST", QStringLiteral("/__dev/reset")).isOk());
}

void TestAppUpdateDialog::cleanup()
{
    // The navigator belongs to the process and outlives the test, while the page it points to goes
    // with the test's Host. It is cleared here so that the next test does not start with the old
    // page.
    RootNavigator::instance().setNavigator(nullptr);
    // The running mark is static as well. A prompt still in progress would make the next test's
    // prompt end at once, so cleanup waits for it.
    QTRY_VERIFY(!AppUpdatePrompt::isRunning());
}

void TestAppUpdateDialog::texts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("forced");
    // An empty entry marks a part that the row expects to be hidden; texts() checks its visibility
    // and skips the text comparison.
    QTest::addColumn<QStringList>("texts");
    // Title, version line, forced notice, notes, skip, later, update now.
    QTest::newRow("en optional")
        << "en" << false
        << QStringList{"New version available", "Version 1.2.0", "",          "Faster sign-in",
                       "Skip this version",     "Later",         "Update now"};
    QTest::newRow("zh optional") << "zh" << false
                                 << QStringList{"发现新版本", "版本 1.2.0", "",        "更快登录",
                                                "忽略此版本", "稍后",       "立即更新"};
    QTest::newRow("ru optional")
        << "ru" << false
        << QStringList{"Доступна новая версия", "Версия 1.2.0", "",        "Быстрый вход",
                       "Пропустить версию",     "Позже",        "Обновить"};
    // The forced rows fill the notice at index 2 and leave skip and later, at 4 and 5, empty, the
    // reverse of the optional rows.
    QTest::newRow("en forced")
        << "en" << true
        << QStringList{"Update required",
                       "Version 1.2.0",
                       "This version is no longer supported. Please update to continue.",
                       "Faster sign-in",
                       "",
                       "",
                       "Update now"};
    QTest::newRow("zh forced")
        << "zh" << true
        << QStringList{"必须更新", "版本 1.2.0", "当前版本已停止支持，请更新后继续使用。",
                       "更快登录", "",           "",
                       "立即更新"};
    QTest::newRow("ru forced")
        << "ru" << true
        << QStringList{"Необходимо обновить",
                       "Версия 1.2.0",
                       "Эта версия больше не поддерживается. Обновите приложение, чтобы "
                       "продолжить.",
                       "Быстрый вход",
                       "",
                       "",
                       "Обновить"};
}

void TestAppUpdateDialog::texts()
{
    QFETCH(QString, language);
    QFETCH(bool, forced);
    QFETCH(QStringList, texts);
    Host host;
    // The language is set before the dialog is created, so the texts are expected in that language
    // from the start.
    host.container().read(localeProvider).setLocale(QLocale(language));
    QQuickItem* page = host.loadQml("import QtQuick\nItem {}");
    QVERIFY(host.show());
    const auto closed = showDialog(host, page, checkOf(forced));
    QTRY_VERIFY(dialogShown(host));

    QCOMPARE(textOf(host.overlayItem("dialogTitle")), texts.at(0));
    QCOMPARE(textOf(host.overlayItem("versionLine")), texts.at(1));
    // The forced flag alone decides which parts show: with it the notice is visible and both skip
    // and later are hidden, without it the other way round.
    QCOMPARE(host.shows("forcedNotice"), forced);
    if (forced) {
        QCOMPARE(textOf(host.overlayItem("forcedNotice")), texts.at(2));
    }
    QCOMPARE(textOf(host.overlayItem("releaseNotes")), texts.at(3));
    QVERIFY(!host.shows("storeError"));
    QCOMPARE(host.shows("skipButton"), !forced);
    QCOMPARE(host.shows("laterButton"), !forced);
    if (!forced) {
        QCOMPARE(labelOf(host.overlayItem("skipButton")), texts.at(4));
        QCOMPARE(labelOf(host.overlayItem("laterButton")), texts.at(5));
    }
    QCOMPARE(labelOf(host.overlayItem("updateNowButton")), texts.at(6));
    // A forced dialog has no button that closes it, so all rows end this way.
    closeFromOutside(host, closed);
}

void TestAppUpdateDialog::skipStoresTheBuildAndCloses()
{
    Host host;
    QQuickItem* page = host.loadQml("import QtQuick\nItem {}");
    QVERIFY(host.show());
    const auto closed = showDialog(host, page, checkOf(false));
    QTRY_VERIFY(dialogShown(host));
    clickItem(host.overlayItem("skipButton"));
    QTRY_VERIFY(*closed);
    // getInt() gives an optional, so a missing entry fails the comparison just as a wrong number
    // does. The stored value is the offered build, 120.
    QCOMPARE(host.preferences().getInt("app_update_skipped_build"), std::optional<qint64>(kBuild));
    QVERIFY(host.opener.opened().isEmpty());
}

void TestAppUpdateDialog::laterClosesAndStoresNothing()
{
    Host host;
    QQuickItem* page = host.loadQml("import QtQuick\nItem {}");
    QVERIFY(host.show());
    const auto closed = showDialog(host, page, checkOf(false));
    QTRY_VERIFY(dialogShown(host));
    clickItem(host.overlayItem("laterButton"));
    QTRY_VERIFY(*closed);
    // Later must leave no trace: a stored build is what the skip button writes, and it would
    // silence this release in the automatic prompt.
    QVERIFY(!host.preferences().contains("app_update_skipped_build"));
    QVERIFY(host.opener.opened().isEmpty());
}

void TestAppUpdateDialog::updateNowOpensTheStoreAndCloses()
{
    Host host;
    QQuickItem* page = host.loadQml("import QtQuick\nItem {}");
    QVERIFY(host.show());
    const auto closed = showDialog(host, page, checkOf(false));
    QTRY_VERIFY(dialogShown(host));
    clickItem(host.overlayItem("updateNowButton"));
    QTRY_VERIFY(*closed);
    // The whole list is compared, so a second opening of the same address would fail as well.
    QCOMPARE(host.opener.opened(), QList<QUrl>{QUrl(kStoreUrl)});
    QVERIFY(!host.preferences().contains("app_update_skipped_build"));
}

void TestAppUpdateDialog::storeThatCannotBeOpenedKeepsTheDialog_data()
{
    QTest::addColumn<QString>("storeUrl");
    QTest::addColumn<bool>("openerFails");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("error");
    // The first two rows have an unusable address with a working opener, and the last has a good
    // address with an opener that fails. Each row uses another language, so all three translations
    // of the error are covered.
    QTest::newRow("no scheme") << "store.example/app/varmesh" << false << "en"
                               << "Could not open the app store.";
    QTest::newRow("empty") << "" << false << "zh"
                           << "无法打开应用商店。";
    QTest::newRow("opener fails") << kStoreUrl << true << "ru"
                                  << "Не удалось открыть магазин приложений.";
}

void TestAppUpdateDialog::storeThatCannotBeOpenedKeepsTheDialog()
{
    QFETCH(QString, storeUrl);
    QFETCH(bool, openerFails);
    QFETCH(QString, language);
    QFETCH(QString, error);
    Host host;
    // Set before the click, because the opener is asked only when the update button is pressed.
    host.opener.setFailing(openerFails);
    host.container().read(localeProvider).setLocale(QLocale(language));
    QQuickItem* page = host.loadQml("import QtQuick\nItem {}");
    QVERIFY(host.show());
    const auto closed = showDialog(host, page, checkOf(false, storeUrl));
    QTRY_VERIFY(dialogShown(host));

    clickItem(host.overlayItem("updateNowButton"));
    QTRY_VERIFY(host.shows("storeError"));
    QCOMPARE(textOf(host.overlayItem("storeError")), error);
    // A dialog that stays open gives no event to wait for, so the test allows 50 ms in which a
    // wrong, late close would show up.
    QTest::qWait(50);
    QVERIFY(!*closed);
    // The state must leave busy after the failed attempt, and the buttons must be enabled again
    // for another try or for leaving.
    QVERIFY(stateOf(host) && !stateOf(host)->busy());
    QVERIFY(host.enables("updateNowButton"));
    QVERIFY(host.enables("laterButton"));

    // The user can still leave it.
    clickItem(host.overlayItem("laterButton"));
    QTRY_VERIFY(*closed);
}

void TestAppUpdateDialog::optionalUpdateIsDismissible_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("escape") << "escape";
    QTest::newRow("click outside") << "outside";
}

void TestAppUpdateDialog::optionalUpdateIsDismissible()
{
    QFETCH(QString, how);
    Host host;
    QQuickItem* page = host.loadQml("import QtQuick\nItem {}");
    QVERIFY(host.show());
    const auto closed = showDialog(host, page, checkOf(false));
    QTRY_VERIFY(dialogShown(host));
    if (how == "outside") {
        // The point (5, 5) is in the corner of the window, away from the dialog, so the click
        // lands outside it.
        QTest::mouseClick(&host.window(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    } else {
        QTest::keyClick(&host.window(), Qt::Key_Escape);
    }
    QTRY_VERIFY(*closed);
    // Dismissing counts as later and not as skip: the build is not stored.
    QVERIFY(!host.preferences().contains("app_update_skipped_build"));
}

void TestAppUpdateDialog::forcedUpdateStaysOpen()
{
    Host host;
    QQuickItem* page = host.loadQml("import QtQuick\nItem {}");
    QVERIFY(host.show());
    const auto closed = showDialog(host, page, checkOf(true));
    QTRY_VERIFY(dialogShown(host));
    // The pointer is kept for the rest of the test, which works because the dialog is expected to
    // stay open until closeFromOutside().
    AppUpdateDialogState* state = stateOf(host);
    QVERIFY(state);
    QVERIFY(state->forced());
    QVERIFY(!state->dismissible());
    QVERIFY(!host.shows("skipButton"));
    QVERIFY(!host.shows("laterButton"));

    // Neither the keys nor a click outside close it, and the hidden actions do nothing.
    QTest::keyClick(&host.window(), Qt::Key_Escape);
    QTest::keyClick(&host.window(), Qt::Key_Back);
    QTest::mouseClick(&host.window(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // Hidden buttons cannot be clicked, so the actions are called on the state itself to show that
    // it refuses them when the update is forced.
    state->skip();
    state->later();
    // Gives a wrongly accepted key, click or action time to close the dialog before the checks.
    QTest::qWait(100);
    QVERIFY(!*closed);
    QVERIFY(dialogShown(host));
    QVERIFY(!host.preferences().contains("app_update_skipped_build"));

    // The store opens and the dialog stays, ready to open it again.
    clickItem(host.overlayItem("updateNowButton"));
    QTRY_COMPARE(host.opener.opened().size(), 1);
    QTest::qWait(100);
    QVERIFY(!*closed);
    QVERIFY(dialogShown(host));
    // Busy must have ended after a successful opening too, or the second click below would have no
    // effect.
    QVERIFY(!state->busy());
    QVERIFY(!host.shows("storeError"));
    QVERIFY(host.enables("updateNowButton"));
    clickItem(host.overlayItem("updateNowButton"));
    // The count of two proves that the second click reached the opener again.
    QTRY_COMPARE(host.opener.opened().size(), 2);
    QVERIFY(!*closed);
    closeFromOutside(host, closed);
}

void TestAppUpdateDialog::dialogOpenWhenTheWindowGoesAwayEndsQuietly()
{
    // The program ends with a forced update on screen: the window and its engine go away while
    // the dialog is open, the engine first, as in the host's main window.
    auto host = std::make_unique<Host>();
    QQuickItem* page = host->loadQml("import QtQuick\nItem {}");
    QVERIFY(host->show());
    const auto closed = showDialog(*host, page, checkOf(true));
    QTRY_VERIFY(dialogShown(*host));
    // Destroys the window and engine under the open dialog. The flag can still be read afterwards
    // because the test and the coroutine share its ownership, and it must still turn true, so the
    // waiting coroutine is resumed and not left hanging.
    host.reset();
    QTRY_VERIFY(*closed);
}

void TestAppUpdateDialog::promptShowsAnUpdateOnceAtATime()
{
    // No minimum build is given, so the update is optional and the later button used at the end is
    // there.
    QVERIFY(publish({{"build", kBuild}, {"version", kRelease}}).isOk());
    Host host;
    QQuickItem* page = host.loadQml("import QtQuick\nItem {}");
    QVERIFY(host.show());
    RootNavigator::instance().setNavigator(page);

    // The prompt runs up to its first wait inside this call, so isRunning() is already true on the
    // next line, before any event is handled.
    const auto first = prompt(host);
    QVERIFY(AppUpdatePrompt::isRunning());

    // A second prompt while the first still waits for the backend ends at once: it does not
    // wait for the same answer to show a second dialog.
    QVERIFY(*prompt(host));
    QTRY_VERIFY(dialogShown(host));
    QCOMPARE(textOf(host.overlayItem("versionLine")), QStringLiteral("Version 1.2.0"));
    // Leaves 200 ms for a second dialog to appear before the buttons are counted.
    QTest::qWait(200);
    QCOMPARE(host.overlayItems("updateNowButton").size(), 1);
    // The first prompt lasts as long as its dialog, so its flag must still be false here.
    QVERIFY(!*first);

    // And while the dialog is open.
    QVERIFY(*prompt(host));

    clickItem(host.overlayItem("laterButton"));
    QTRY_VERIFY(*first);
    // The running mark has to be released when the dialog closes, otherwise later prompts would be
    // turned away.
    QVERIFY(!AppUpdatePrompt::isRunning());
}

void TestAppUpdateDialog::promptShowsNothingWithoutAnUpdate_data()
{
    QTest::addColumn<bool>("published");
    QTest::addColumn<bool>("skipped");
    QTest::addColumn<bool>("navigator");
    // Each row takes away one condition for the dialog: a published release, a release that was
    // not skipped, or a navigator to show it on.
    QTest::newRow("no release") << false << false << true;
    QTest::newRow("skipped release") << true << true << true;
    QTest::newRow("no navigator") << true << false << false;
}

void TestAppUpdateDialog::promptShowsNothingWithoutAnUpdate()
{
    QFETCH(bool, published);
    QFETCH(bool, skipped);
    QFETCH(bool, navigator);
    if (published) {
        QVERIFY(publish({{"build", kBuild}, {"version", kRelease}}).isOk());
    }
    Host host;
    if (skipped) {
        // Stores the same number that was published, 120, as the skip button would, and does so
        // before the prompt reads it.
        host.preferences().setInt("app_update_skipped_build", kBuild);
    }
    QQuickItem* page = host.loadQml("import QtQuick\nItem {}");
    QVERIFY(host.show());
    if (navigator) {
        RootNavigator::instance().setNavigator(page);
    }
    const auto done = prompt(host);
    // The prompt may have to wait for the server's answer, so its end is awaited here and not
    // checked at once.
    QTRY_VERIFY(*done);
    QVERIFY(!AppUpdatePrompt::isRunning());
    // Tests that the button does not exist at all, which is stricter than being hidden.
    QVERIFY(!host.overlayItem("updateNowButton"));
}

void TestAppUpdateDialog::gateShowsItsContentAndPromptsAfterTheFirstFrame()
{
    // The installed build 1 is below the minimum of 100, which makes this update a forced one and
    // explains the title expected below.
    QVERIFY(
        publish({{"build", kBuild}, {"version", kRelease}, {"min_supported_build", 100}}).isOk());
    Host host;
    QQuickItem* gate = host.loadQml(R"(
        import QtQuick
        import Varmesh.AppUpdate
        AppUpdateGate {
            Rectangle { objectName: "content"; anchors.fill: parent; color: "teal" }
        })");
    QVERIFY(gate);
    // Set before the window is shown, because the first frame starts the prompt and the prompt
    // needs a navigator.
    RootNavigator::instance().setNavigator(gate);
    // Loading the gate must not start the prompt by itself; only showing the window may.
    QVERIFY(!AppUpdatePrompt::isRunning());
    QVERIFY(host.show());

    QQuickItem* content = findItem(gate, "content");
    QVERIFY(content && content->isVisible());
    // The content fills its parent, so equal sizes show that the gate gives its child the whole
    // area.
    QCOMPARE(content->size(), gate->size());
    QTRY_VERIFY(dialogShown(host));
    QCOMPARE(textOf(host.overlayItem("dialogTitle")), QStringLiteral("Update required"));

    // Later frames do not prompt again.
    gate->update();
    // Allows the requested frame to be drawn and a wrongly repeated prompt to show its dialog
    // before the count.
    QTest::qWait(200);
    QCOMPARE(host.overlayItems("updateNowButton").size(), 1);
    // The prompt ends only when its dialog does, and a forced one has no closing button, so it is
    // closed directly to let the final check pass.
    if (QObject* dialog = dialogOf(host)) {
        QMetaObject::invokeMethod(dialog, "close");
    }
    QTRY_VERIFY(!AppUpdatePrompt::isRunning());
}

QTEST_MAIN(TestAppUpdateDialog)
#include "tst_app_update_dialog.moc"
