/*
 * Takes the profile pages through reading texts, opening entries, saving the form, changing the
 * password and choosing an avatar. Each data row gets its own server and host from init, signs in,
 * and then loads one page by its file name. Controls on the page are found below the page item,
 * dialogs below the window's content. Results are read from the auth state, the router or the
 * detail pane, and where saving matters also from the server through a new session, a new sign-in
 * or a download.
 */
#include "app/core/logger/captured_log.h"
#include "app/core/network/api_base_url.h"
#include "app/core/network/fake_package_info.h"
#include "app/features/auth/recording_im_link.h"
#include "core/config/package_info_provider.h"
#include "core/l10n/locale_notifier.h"
#include "core/router/app_router.h"
#include "core/state/provider_container.h"
#include "features/app_update/providers/app_update_service.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/profile/presentation/pages/change_password_page_state.h"
#include "features/profile/presentation/pages/edit_profile_page_state.h"
#include "features/profile/presentation/widgets/avatar_crop_dialog_state.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"
#include "localserver/testing/test_server.h"
#include "support/qml_host.h"
#include "support/wait_for_task.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kEmilyPhone = QStringLiteral("+12025550123"); // u1000003
const QString kPassword = QStringLiteral("Varmesh123");

// Takes the bare file name: "ProfilePage" becomes qrc:/Varmesh/Profile/ProfilePage.qml.
QUrl pageUrl(const QString& file)
{
    return QUrl(QStringLiteral("qrc:/Varmesh/Profile/%1.qml").arg(file));
}

} // namespace

// The profile area's pages loaded offscreen in the program's engine, signed in against the
// local server.
class ProfileViewsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<localserver::TestServer> m_server;
    FakePackageInfo m_packageInfo{QStringLiteral("1.0.0"), QStringLiteral("1")};
    RecordingImLink m_imLink;
    std::unique_ptr<QmlHost> m_host;
    // Holds the pictures that the avatar test writes. It lives as long as the test object and is
    // deleted with it, so the rows share it and use different file names.
    QTemporaryDir m_dir;

    // Looks the holder up on each call, so it also returns the new one after a test has
    // invalidated the provider.
    AuthNotifier& auth() { return m_host->container().read(authProvider); }

    // Waits for the login to end and checks that it led to a signed-in state. The parameter lets
    // the password test show which password the server accepts afterwards.
    void signIn(const QString& password = kPassword)
    {
        waitForTask(auth().loginWithPassword(kEmilyPhone, password));
        QCOMPARE(auth().state().status(), AuthStatus::authenticated);
    }

    // Gives null both when the page cannot be loaded and when the window cannot be shown, so one
    // check in the test covers both.
    QQuickItem* showPage(const QString& file)
    {
        QQuickItem* page = m_host->load(pageUrl(file));
        if (page && !m_host->show())
            return nullptr;
        return page;
    }

    // Popups and dialogs are made over the window's content, outside the page.
    template <typename T> T* overWindow(const char* objectName = nullptr)
    {
        // Without a name this returns the first child of type T, which is enough for an object of
        // which only one exists at a time, such as the crop dialog's state.
        QObject* content = m_host->window().contentItem();
        return objectName ? content->findChild<T*>(QLatin1String(objectName))
                          : content->findChild<T*>();
    }

    // Downloads with a network manager of its own, so what comes back is what the server delivers
    // and not a picture held by the page. After ten seconds without an answer it returns no bytes,
    // which the caller sees as an image that cannot be decoded.
    QByteArray fetch(const QString& url)
    {
        QNetworkAccessManager network;
        // Declared after the manager and so destroyed before it. The manager is the reply's parent
        // and would otherwise delete it as well.
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
        if (!QTest::qWaitFor([&reply] { return reply->isFinished(); }, 10000))
            return {};
        return reply->readAll();
    }

    // Sets the property directly and sends no key events. A missing field fails the test here and
    // is not written to.
    static void setText(QQuickItem* field, const QString& text)
    {
        QVERIFY(field);
        field->setProperty("text", text);
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    void init()
    {
        // A broken binding or a missing type in these pages shows only as a warning.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/Varmesh/Profile/")));
        m_server = std::make_unique<localserver::TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        useApiBaseUrl(m_server->baseUrl().toString());
        m_host = std::make_unique<QmlHost>(QSize(480, 760));
        // The overrides come before the first read of the auth holder, so the session is built
        // with the fakes from the start.
        ProviderContainer& container = m_host->container();
        container.overrideWithValue(packageInfoProvider, static_cast<PackageInfo*>(&m_packageInfo));
        container.overrideWithValue(imSessionLinkProvider, static_cast<ImSessionLink*>(&m_imLink));
        container.read(localeProvider).setLocale(QLocale(QLocale::English));
        QVERIFY(QTest::qWaitFor([this] { return auth().state().status() != AuthStatus::loading; },
                                5000));
    }

    void cleanup()
    {
        // The host goes first, while the server it talks to still runs. The package info and the
        // IM link are members of the test object and outlive both.
        m_host.reset();
        m_server.reset();
    }

    void everyPageShowsItsTexts_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QLocale::Language>("language");
        // An empty name means the page item itself, as in the row that reads its titleText.
        QTest::addColumn<QString>("objectName");
        // The property differs by control: text for labels and inputs, title for tiles, label for
        // buttons and for the caption of a field.
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("expected");
        const auto en = QLocale::English;
        const auto zh = QLocale::Chinese;
        const auto ru = QLocale::Russian;
        QTest::newRow("profile, name")
            << "ProfilePage" << en << "profileName" << QByteArray("text") << "Emily Carter";
        QTest::newRow("profile, id")
            << "ProfilePage" << en << "profileIdLine" << QByteArray("text") << "ID: u1000003";
        QTest::newRow("profile, zh")
            << "ProfilePage" << zh << "languageTile" << QByteArray("title") << "语言与翻译";
        QTest::newRow("profile, ru") << "ProfilePage" << ru << "securityTile" << QByteArray("title")
                                     << "Аккаунт и безопасность";
        QTest::newRow("edit, en") << "EditProfilePage" << en << "" << QByteArray("titleText")
                                  << "Edit profile";
        QTest::newRow("edit, ru") << "EditProfilePage" << ru << "changeAvatarButton"
                                  << QByteArray("label") << "Сменить аватар";
        QTest::newRow("edit, the stored name") << "EditProfilePage" << en << "displayNameField"
                                               << QByteArray("text") << "Emily Carter";
        QTest::newRow("security, en")
            << "AccountSecurityPage" << en << "logOutTile" << QByteArray("title") << "Log out";
        QTest::newRow("security, ru") << "AccountSecurityPage" << ru << "deleteTile"
                                      << QByteArray("title") << "Удалить аккаунт";
        QTest::newRow("account password, zh") << "AccountPasswordPage" << zh << "changePasswordTile"
                                              << QByteArray("title") << "修改密码";
        QTest::newRow("change password, zh")
            << "ChangePasswordPage" << zh << "submitButton" << QByteArray("label") << "确认修改";
        QTest::newRow("change password, ru") << "ChangePasswordPage" << ru << "confirmationField"
                                             << QByteArray("label") << "Подтвердите пароль";
        QTest::newRow("agreements, zh")
            << "AgreementsPrivacyPage" << zh << "termsTile" << QByteArray("title") << "用户协议";
        QTest::newRow("agreements, ru") << "AgreementsPrivacyPage" << ru << "privacyTile"
                                        << QByteArray("title") << "Политика конфиденциальности";
    }
    void everyPageShowsItsTexts()
    {
        QFETCH(QString, file);
        QFETCH(QLocale::Language, language);
        QFETCH(QString, objectName);
        QFETCH(QByteArray, property);
        QFETCH(QString, expected);
        signIn();
        // Set after the sign-in and before the page is loaded, so the page is built in the
        // language of the row.
        m_host->container().read(localeProvider).setLocale(QLocale(language));
        QQuickItem* page = showPage(file);
        QVERIFY(page);
        QQuickItem* item = objectName.isEmpty() ? page : findItem(page, objectName);
        QVERIFY2(item, qPrintable(objectName));
        QTRY_COMPARE(item->property(property).toString(), expected);
    }

    // The program checks for updates as it starts; the entry still names the whole version
    // afterwards (the check once took the name out of the installed version it read).
    void theUpdateEntryShowsTheWholeVersionAfterACheck()
    {
        signIn();
        // The check has to be finished before the page is built, as the test is about what it
        // leaves behind.
        waitForTask(m_host->container().read(appUpdateServiceProvider).check(true));
        QQuickItem* page = showPage("ProfilePage");
        QVERIFY(page);
        QQuickItem* tile = findItem(page, "updateTile");
        QVERIFY(tile);
        QQuickItem* label = findItem(tile, "versionLabel");
        QVERIFY(label);
        // Put together from the fake package info: version 1.0.0 and build number 1.
        QCOMPARE(label->property("text").toString(), u"1.0.0 (1)");
        QVERIFY(label->isVisible());
    }

    void theProfileEntriesOpenTheirPages_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("location");
        QTest::newRow("edit") << "ProfilePage"
                              << "editButton"
                              << "/profile/edit";
        QTest::newRow("security") << "ProfilePage"
                                  << "securityTile"
                                  << "/profile/account-security";
        QTest::newRow("account") << "AccountSecurityPage"
                                 << "accountPasswordTile"
                                 << "/profile/account-password";
        QTest::newRow("agreements") << "AccountSecurityPage"
                                    << "agreementsTile"
                                    << "/profile/agreements-privacy";
        QTest::newRow("password") << "AccountPasswordPage"
                                  << "changePasswordTile"
                                  << "/profile/account-password/change";
    }
    void theProfileEntriesOpenTheirPages()
    {
        QFETCH(QString, file);
        QFETCH(QString, tile);
        QFETCH(QString, location);
        signIn();
        QQuickItem* page = showPage(file);
        QVERIFY(page);
        QQuickItem* entry = findItem(page, tile);
        QVERIFY(entry);
        clickItem(entry);
        // The profile page's entries open in the detail pane, keyed by their route; the others
        // are routed pages here and push their route.
        const DesktopDetailPaneNotifier& pane = m_host->container().read(desktopDetailPaneProvider);
        // Accepts either way of opening, since the rows cover both. The depth is tested first
        // because the pane's list may be empty, and last() must not be called on an empty list.
        QTRY_VERIFY(m_host->container().read(appRouterProvider).location() == location ||
                    (pane.depth() == 1 && pane.pages().last().key == location));
        // Pins down which way was taken: the pane holds one page exactly when the entry was on
        // ProfilePage. For a tile on AccountSecurityPage the location must have come from the
        // router.
        QCOMPARE(pane.depth() == 1, file == u"ProfilePage");
    }

    void savingTheForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("savedName");
        QTest::newRow("trimmed name") << "  Em Carter "
                                      << ""
                                      << "Em Carter";
        // Three spaces count as no name. The expected saved name is therefore the one the user had
        // before.
        QTest::newRow("blank name") << "   "
                                    << "Display name is required"
                                    << "Emily Carter";
    }
    // Changes the name and the country together and saves. With a valid name both must reach the
    // auth state and the server; with a blank one neither may change, although the country on its
    // own would be fine.
    void savingTheForm()
    {
        QFETCH(QString, name);
        QFETCH(QString, nameError);
        QFETCH(QString, savedName);
        signIn();
        const QString countryBefore = auth().state().user()->country;
        QQuickItem* page = showPage("EditProfilePage");
        QVERIFY(page);
        QQuickItem* field = findItem(page, "displayNameField");
        setText(field, name);
        setText(findItem(page, "countryField"), QStringLiteral("US"));
        clickItem(findItem(page, "saveButton"));
        QTRY_COMPARE_WITH_TIMEOUT(auth().state().user()->displayName, savedName, 10000);
        // In the blank row the name comparison above is true from the start, so this wait for the
        // error text is what shows that the save was handled.
        QTRY_COMPARE(field->property("errorText").toString(), nameError);
        if (!nameError.isEmpty()) {
            QCOMPARE(auth().state().user()->country, countryBefore);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(auth().state().user()->country, QStringLiteral("US"), 10000);

        // A fresh session reads the saved profile back from the server.
        m_host->container().invalidate(authProvider);
        QVERIFY(QTest::qWaitFor([this] { return auth().state().status() != AuthStatus::loading; },
                                5000));
        QCOMPARE(auth().state().user()->displayName, savedName);
        QCOMPARE(auth().state().user()->country, QStringLiteral("US"));
    }

    void changingThePasswordThroughThePage_data()
    {
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("confirmationError");
        // For the mismatch row this is the old password, which must still work because the change
        // was refused.
        QTest::addColumn<QString>("passwordThatSignsIn");
        QTest::newRow("matching") << "Newpass2024"
                                  << ""
                                  << "Newpass2024";
        QTest::newRow("mismatch") << "Newpass2025"
                                  << "Passwords do not match" << kPassword;
    }
    // Fills in both fields, submits, and then proves the outcome by signing out and in again. The
    // error text alone would not show which password the server holds.
    void changingThePasswordThroughThePage()
    {
        QFETCH(QString, confirmation);
        QFETCH(QString, confirmationError);
        QFETCH(QString, passwordThatSignsIn);
        signIn();
        QQuickItem* page = showPage("ChangePasswordPage");
        QVERIFY(page);
        auto* state =
            qobject_cast<ChangePasswordPageState*>(page->property("pageState").value<QObject*>());
        QVERIFY(state);
        // The same in both rows. Only the confirmation differs, Newpass2024 against Newpass2025.
        setText(findItem(page, "passwordField"), QStringLiteral("Newpass2024"));
        setText(findItem(page, "confirmationField"), confirmation);
        clickItem(findItem(page, "submitButton"));
        // Waits until no request is running, so the sign-out below cannot overtake the password
        // change.
        QTRY_VERIFY_WITH_TIMEOUT(!state->submitting(), 10000);
        QCOMPARE(findItem(page, "confirmationField")->property("errorText").toString(),
                 confirmationError);
        waitForTask(auth().signOut());
        signIn(passwordThatSignsIn);
    }

    void pickingAndCroppingAnAvatar_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("confirmed");
        // The rows differ in shape and in file format, so both a wide and a tall picture have to
        // be decoded, and both JPEG and PNG.
        QTest::newRow("wide JPEG, confirmed") << "picked.jpg" << QSize(640, 400) << true;
        QTest::newRow("tall PNG, cancelled") << "picked.png" << QSize(300, 500) << false;
    }
    // The avatar through the real file dialog and crop dialog: a confirmed crop is uploaded as a
    // square PNG and saved with the form, a cancelled one uploads and changes nothing.
    void pickingAndCroppingAnAvatar()
    {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        QFETCH(bool, confirmed);
        signIn();
        const QString picked = m_dir.filePath(file);
        QImage source(size, QImage::Format_RGB32);
        // One colour all over, so the centre of the result has the same colour whatever part of
        // the picture is cropped.
        source.fill(Qt::darkMagenta);
        // The image format follows from the file's suffix, so picked.jpg is written as a JPEG.
        QVERIFY(source.save(picked));
        QQuickItem* page = showPage("EditProfilePage");
        QVERIFY(page);
        auto* state =
            qobject_cast<EditProfilePageState*>(page->property("pageState").value<QObject*>());
        QVERIFY(state);
        const QString before = state->avatarUrl();

        clickItem(findItem(page, "changeAvatarButton"));
        QObject* fileDialog = nullptr;
        // The dialog appears only after the click, so the search is repeated until it finds one.
        // The assignment inside the condition is intended and keeps the pointer that was found.
        QTRY_VERIFY((fileDialog = overWindow<QObject>("avatarFileDialog")));
        // Stands in for the user's choice: the file is set first and the accepted signal is raised
        // after it, because the page's handler reads the selected file.
        fileDialog->setProperty("selectedFile", QUrl::fromLocalFile(picked));
        QMetaObject::invokeMethod(fileDialog, "accepted");

        AvatarCropDialogState* crop = nullptr;
        QTRY_VERIFY((crop = overWindow<AvatarCropDialogState>()));
        // The picture's size can be compared only once it has been decoded.
        QTRY_VERIFY_WITH_TIMEOUT(crop->decoded(), 10000);
        QCOMPARE(crop->imageSize(), size);
        // Turns null by itself when the dialog's state is deleted, which is how the cancel branch
        // sees that the dialog has closed.
        const QPointer<AvatarCropDialogState> dialog(crop);
        QQuickItem* button =
            overWindow<QQuickItem>(confirmed ? "cropConfirmButton" : "cropCancelButton");
        QVERIFY(button);
        // The button may exist before the dialog is on screen, and a click needs it visible and
        // inside a window.
        QTRY_VERIFY(button->isVisible() && button->window());
        clickItem(button);

        if (!confirmed) {
            QTRY_VERIFY(dialog.isNull());
            QVERIFY(!state->uploading());
            QCOMPARE(state->avatarUrl(), before);
            // Nothing may be left waiting for upload, and the user's own file must still be there.
            QVERIFY(state->pendingAvatarPath().isEmpty());
            QVERIFY(QFile::exists(picked));
            return;
        }
        // Both conditions are needed: a changed address shows that the upload gave a result, and
        // uploading() being false that it has ended.
        QTRY_VERIFY_WITH_TIMEOUT(state->avatarUrl() != before && !state->uploading(), 15000);
        const QString uploaded = state->avatarUrl();
        QVERIFY(uploaded.endsWith(QStringLiteral(".png")));
        QVERIFY(state->pendingAvatarPath().isEmpty());
        // Decoded strictly as PNG, so another format under a .png name gives a null image and
        // fails the next check.
        const QImage stored = QImage::fromData(fetch(uploaded), "PNG");
        QVERIFY(!stored.isNull());
        QCOMPARE(stored.width(), stored.height());
        // The picked file is a JPEG: its colour comes back within the codec's rounding.
        const QColor centre = stored.pixelColor(stored.width() / 2, stored.height() / 2);
        // Qt's darkMagenta is 128, 0, 128, so red and blue may lie between 124 and 132 and green
        // may be at most 4.
        const QColor colour = QColor(Qt::darkMagenta);
        QVERIFY2(qAbs(centre.red() - colour.red()) <= 4 &&
                     qAbs(centre.green() - colour.green()) <= 4 &&
                     qAbs(centre.blue() - colour.blue()) <= 4,
                 qPrintable(centre.name()));

        clickItem(findItem(page, "saveButton"));
        // The uploaded address has to arrive in the signed-in user's data, which shows that saving
        // the form carried the new avatar along.
        QTRY_COMPARE_WITH_TIMEOUT(auth().state().user()->avatarUrl, uploaded, 10000);
    }
};

QTEST_MAIN(ProfileViewsTest)
#include "tst_profile_views.moc"
