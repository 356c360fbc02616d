/*
 * Drives the page states of the profile feature through their properties and methods, as a page
 * would, while the session holder talks to a server started for the test. Each case gets a new
 * server and a new app, signs in where it needs an account, attaches a page state to the app's
 * container and then compares the page with the session. Results are awaited through waitForTask
 * or a QTRY macro; checks without a wait expect the value to be there as soon as the call returns.
 */
#include "app/core/logger/captured_log.h"
#include "app/features/auth/auth_test_app.h"
#include "features/profile/data/avatar_upload_repository.h"
#include "features/profile/presentation/pages/change_password_page_state.h"
#include "features/profile/presentation/pages/edit_profile_page_state.h"
#include "features/profile/presentation/pages/profile_page_state.h"
#include "features/profile/utils/avatar_crop.h"
#include "features/profile/utils/profile_display_name.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"
#include "support/wait_for_task.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Has to match an account the server already knows, since the tests sign in with it and never
// register it.
const QString kEmilyPhone = QStringLiteral("+12025550123"); // u1000003
const QString kPassword = QStringLiteral("Varmesh123");

} // namespace

// The profile, editing and password pages' states with the real session holder against the
// local server.
class ProfilePagesTest : public QObject {
    Q_OBJECT

private:
    // Declared before the app so that it is destroyed after it, the same order that cleanup
    // follows.
    std::unique_ptr<localserver::TestServer> m_server;
    std::unique_ptr<AuthTestApp> m_app;
    QTemporaryDir m_dir;

    // A failed comparison returns from this helper only. The failure is recorded, but the calling
    // test goes on with its next line.
    void signIn(const QString& password = kPassword)
    {
        waitForTask(m_app->auth().loginWithPassword(kEmilyPhone, password));
        QCOMPARE(m_app->status(), AuthStatus::authenticated);
    }

    // Builds the file with the crop's own encoding and naming functions, so an upload gets what
    // the crop dialog would hand over. The caller's upload is expected to delete it.
    QString croppedAvatar()
    {
        QImage image(300, 300, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return avatar_crop::writeOutputFile(m_dir.path(), avatar_crop::encodePng(image),
                                            QDateTime::currentMSecsSinceEpoch());
    }

    // Gives empty bytes after ten seconds without an answer. The reply is declared after the
    // network manager and so is destroyed before it. The HTTP status is not looked at, so callers
    // have to compare the content.
    QByteArray fetch(const QString& url)
    {
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
        if (!QTest::qWaitFor([&reply] { return reply->isFinished(); }, 10000))
            return {};
        return reply->readAll();
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    void init()
    {
        m_server = std::make_unique<localserver::TestServer>();
        // Checked before the app is built, because the app takes its base address from the running
        // server. A failure in init makes Qt Test skip the test function.
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        m_app = std::make_unique<AuthTestApp>(m_server->baseUrl().toString());
        QVERIFY(m_app->settle());
    }

    void cleanup()
    {
        // The app goes first so that it never outlives the server it talks to.
        m_app.reset();
        m_server.reset();
    }

    void theHeaderShowsTheSignedInUser()
    {
        ProfilePageState page;
        // Attached before signing in on purpose: the page first shows its placeholders and then
        // has to follow the session's change by itself.
        page.attach(m_app->container);
        QCOMPARE(page.idLine(), QStringLiteral("ID: --"));
        QCOMPARE(page.displayName(), QString());
        signIn();
        // Waits for the name; the id and the account label belong to the same user and are then
        // read without waiting.
        QTRY_COMPARE(page.displayName(), QStringLiteral("Emily Carter"));
        QCOMPARE(page.idLine(), QStringLiteral("ID: u1000003"));
        QCOMPARE(page.accountLabel(), kEmilyPhone);
    }

    // The rows fix the order of the fallbacks: the trimmed name, the phone, the part of the e-mail
    // before the @ with its first letter upper-cased, and last the id.
    void theNameFallsBackToTheAccount_data()
    {
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("shown");
        QTest::newRow("name") << " Anna "
                              << ""
                              << ""
                              << "Anna";
        // A name of spaces counts as no name. The e-mail is cut at the @ and only its first letter
        // changes, so the c after the dot stays small.
        QTest::newRow("spaces, e-mail") << "  "
                                        << "emily.carter@example.com"
                                        << ""
                                        << "Emily.carter";
        // A letter outside the basic plane is upper-cased whole (Deseret).
        QTest::newRow("e-mail starting outside the basic plane") << ""
                                                                 << "\U00010428mi@example.com"
                                                                 << ""
                                                                 << "\U00010400mi";
        // With nothing before the @ there is no local part to show, so the whole address is used
        // unchanged.
        QTest::newRow("e-mail without local part") << ""
                                                   << "@example.com"
                                                   << ""
                                                   << "@example.com";
        // Both are set here, which shows that the phone goes before the e-mail.
        QTest::newRow("phone") << ""
                               << "x@y.z"
                               << "+79161234567"
                               << "+79161234567";
        QTest::newRow("nothing but the id") << ""
                                            << ""
                                            << ""
                                            << "u42";
    }
    void theNameFallsBackToTheAccount()
    {
        QFETCH(QString, displayName);
        QFETCH(QString, email);
        QFETCH(QString, phone);
        QFETCH(QString, shown);
        AuthUser user;
        user.id = QStringLiteral("u42");
        user.displayName = displayName;
        user.email = email;
        user.phone = phone;
        QCOMPARE(resolveProfileDisplayName(user), shown);
        // Without a user there is no id to fall back on either, so the result is empty.
        QCOMPARE(resolveProfileDisplayName(std::nullopt), QString());
    }

    void editingSendsOnlyWhatChanged()
    {
        signIn();
        EditProfilePageState page;
        page.attach(m_app->container);
        // Attaching fills the form from the session at once, so the fields can be compared without
        // waiting.
        QCOMPARE(page.property("displayName").toString(), QStringLiteral("Emily Carter"));
        page.setProperty("displayName", QStringLiteral("  Em  "));
        page.setProperty("bio", QStringLiteral("Hello from the test"));
        QSignalSpy saved(&page, &EditProfilePageState::toastSuccess);
        waitForTask(page.saveProfile());
        QCOMPARE(saved.size(), 1);
        // Read from the session holder and not from the page, so the save must have updated the
        // shared user. The name arrives without its outer spaces.
        const AuthUser user = *m_app->auth().state().user();
        QCOMPARE(user.displayName, QStringLiteral("Em"));
        QCOMPARE(user.bio, QStringLiteral("Hello from the test"));

        // Nothing changed since: no request, no toast.
        EditProfilePageState again;
        // A second page starts from the values just saved, so its form has no difference to send.
        // It still has to report finished, or the page would stay open after a save that changes
        // nothing.
        again.attach(m_app->container);
        QSignalSpy toasts(&again, &EditProfilePageState::toastSuccess);
        QSignalSpy finished(&again, &EditProfilePageState::finished);
        waitForTask(again.saveProfile());
        QCOMPARE(toasts.size(), 0);
        QCOMPARE(finished.size(), 1);
    }

    // The errors are listed as name, country, bio, with an empty text for a valid field. Only the
    // name is required, the limits themselves are allowed, and one save reports all three errors
    // together.
    void theFormIsCheckedOnSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("bio");
        QTest::addColumn<QStringList>("errors");
        const QString fine;
        QTest::newRow("only spaces") << "   "
                                     << ""
                                     << "" << QStringList{"Display name is required", fine, fine};
        QTest::newRow("64 and 200 pass") << QString(64, 'n') << QString(64, 'c')
                                         << QString(200, 'b') << QStringList{fine, fine, fine};
        QTest::newRow("65, 65, 201") << QString(65, 'n') << QString(65, 'c') << QString(201, 'b')
                                     << QStringList{"Display name must be 64 characters or fewer",
                                                    "Country/region must be 64 characters or fewer",
                                                    "Bio must be 200 characters or fewer"};
    }
    void theFormIsCheckedOnSave()
    {
        QFETCH(QString, name);
        QFETCH(QString, country);
        QFETCH(QString, bio);
        QFETCH(QStringList, errors);
        signIn();
        EditProfilePageState page;
        page.attach(m_app->container);
        // The names must match declared properties exactly: for an unknown name setProperty only
        // adds a dynamic property, and the form would keep its old value.
        page.setProperty("displayName", name);
        page.setProperty("country", country);
        page.setProperty("bio", bio);
        waitForTask(page.saveProfile());
        QCOMPARE((QStringList{page.displayNameError(), page.countryError(), page.bioError()}),
                 errors);
    }

    void anUploadedAvatarIsSavedAndSurvivesARestart()
    {
        signIn();
        EditProfilePageState page;
        page.attach(m_app->container);
        const QString cropped = croppedAvatar();
        QByteArray png;
        {
            // The bytes are read now because the upload removes the file. The inner block closes
            // it first, as some systems refuse to delete an open file.
            QFile file(cropped);
            QVERIFY(file.open(QIODevice::ReadOnly));
            png = file.readAll();
        }
        waitForTask(page.uploadAvatar(cropped));
        QVERIFY(!QFile::exists(cropped));
        QVERIFY(!page.uploading());
        const QString url = page.avatarUrl();
        QVERIFY(url.startsWith("http"));
        QVERIFY(url.endsWith(".png"));
        // The download has to equal the cropped file byte for byte, so the image must not be
        // encoded again on its way.
        QCOMPARE(fetch(url), png);
        // Uploading changes no profile until it is saved.
        QVERIFY(m_app->auth().state().user()->avatarUrl != url);

        waitForTask(page.saveProfile());
        QCOMPARE(m_app->auth().state().user()->avatarUrl, url);

        // Stands in for a restart: the provider is dropped and built again, so the avatar has to
        // come from what was stored and not from the old session object.
        m_app->container.invalidate(authProvider);
        QVERIFY(m_app->settle());
        QCOMPARE(m_app->auth().state().user()->avatarUrl, url);
    }

    void aFailedUploadShowsItsKeyAndRemovesTheCrop()
    {
        signIn();
        EditProfilePageState page;
        page.attach(m_app->container);
        const QString empty = m_dir.filePath("empty.png");
        // Opening for writing creates the file, and the temporary QFile closes it at the end of
        // the statement, leaving zero bytes to upload.
        QFile(empty).open(QIODevice::WriteOnly);
        QSignalSpy errors(&page, &EditProfilePageState::toastError);
        waitForTask(page.uploadAvatar(empty));
        QCOMPARE(errors.size(), 1);
        QVERIFY(!QFile::exists(empty));
        // After the failure the page forgets the pending crop and shows the account's avatar
        // again, so a later save cannot carry the failed image.
        QVERIFY(page.pendingAvatarPath().isEmpty());
        QCOMPARE(page.avatarUrl(), m_app->auth().state().user()->avatarUrl);
    }

    // The errors are listed as password, confirmation. The 21 row has 10 letters, 10 digits and an
    // x, one more than allowed. An empty pair breaks the rule but still matches, so only the first
    // error shows.
    void thePasswordIsCheckedOnSubmit_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QStringList>("errors");
        const QString rule = "Password must be 8-20 characters and include letters and numbers";
        const QString fine;
        QTest::newRow("letters only") << "abcdefgh"
                                      << "abcdefgh" << QStringList{rule, fine};
        QTest::newRow("digits only") << "12345678"
                                     << "12345678" << QStringList{rule, fine};
        QTest::newRow("21") << "abcdefghij0123456789x"
                            << "abcdefghij0123456789x" << QStringList{rule, fine};
        QTest::newRow("empty") << ""
                               << "" << QStringList{rule, fine};
        QTest::newRow("one character differs")
            << "abcd1234"
            << "abcd1235" << QStringList{fine, "Passwords do not match"};
    }
    void thePasswordIsCheckedOnSubmit()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QStringList, errors);
        ChangePasswordPageState page;
        page.attach(m_app->container);
        page.setProperty("password", password);
        page.setProperty("confirmation", confirmation);
        // Run without signing in: each row is invalid, so submit has to set its errors before it
        // returns and must not start a request.
        page.submit();
        QCOMPARE((QStringList{page.passwordError(), page.confirmationError()}), errors);
        QVERIFY(!page.submitting());
    }

    void thePasswordIsChanged()
    {
        // Both ends of the allowed length: 8 characters here, and 10 + 9 + 1 = 20 in the next
        // line.
        QVERIFY(ChangePasswordPageState::isValidPassword("abcd1234"));
        QVERIFY(ChangePasswordPageState::isValidPassword("abcdefghij012345678x"));
        signIn();
        ChangePasswordPageState page;
        page.attach(m_app->container);
        page.setProperty("password", QStringLiteral("Newpass2024"));
        page.setProperty("confirmation", QStringLiteral("Newpass2024"));
        QSignalSpy done(&page, &ChangePasswordPageState::toastSuccess);
        page.submit();
        // Has to be true as soon as submit returns. Otherwise the wait below could pass before the
        // request had begun.
        QVERIFY(page.submitting());
        QTRY_VERIFY_WITH_TIMEOUT(!page.submitting(), 10000);
        QCOMPARE(done.size(), 1);
        // Only a new sign-in shows that the server took the password; the success message alone
        // comes from the page.
        waitForTask(m_app->auth().signOut());
        signIn(QStringLiteral("Newpass2024"));
    }
};

// The tests need a running event loop for their network traffic, which this main's application
// object provides. The moc include stays below the class it was generated from.
QTEST_MAIN(ProfilePagesTest)
#include "tst_profile_pages.moc"
