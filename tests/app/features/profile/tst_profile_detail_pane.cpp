/*
 * Checks how profile_detail_pane::open and close choose between the detail pane and the router.
 * With the last argument true they change the pane's pages and leave the route alone; with false
 * they move the route and leave the pane empty. Each case gets a new QmlHost, signs in and starts
 * at /profile, and then compares the pane's pages and the router's location.
 */
#include "core/router/app_router.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/profile/presentation/profile_detail_pane.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"
#include "support/qml_host.h"
#include "support/wait_for_task.h"

#include <QTest>

#include <memory>

namespace {

QUrl profilePage(const QString& file)
{
    return QUrl(QStringLiteral("qrc:/Varmesh/Profile/") + file);
}

} // namespace

// Where the profile entries open, on the program's own container with the real router, session
// and detail pane: embedded entries replace what the pane shows, routed ones go on their route.
class ProfileDetailPaneTest : public QObject {
    Q_OBJECT

private:
    // Made anew in init and dropped in cleanup, so pages and routes left by one case do not reach
    // the next. The references returned by the accessors below must not be kept beyond cleanup.
    std::unique_ptr<QmlHost> m_host;

    ProviderContainer& container() { return m_host->container(); }
    DesktopDetailPaneNotifier& pane() { return container().read(desktopDetailPaneProvider); }
    AppRouter& router() { return container().read(appRouterProvider); }

private Q_SLOTS:
    void init()
    {
        m_host = std::make_unique<QmlHost>();
        AuthSession session;
        session.user.id = QStringLiteral("u1000003");
        session.tokens.accessToken = QStringLiteral("access");
        waitForTask(container().read(authProvider).loginWithQrTicket(session));
        router().go(QStringLiteral("/profile"));
    }

    void cleanup() { m_host.reset(); }

    // The child is the path below /profile and may have two segments. Its page cannot be derived
    // from the name alone: blacklist leads to a page of the Contacts module.
    void embeddedEntriesReplaceThePanesPage_data()
    {
        QTest::addColumn<QString>("child");
        QTest::addColumn<QUrl>("source");
        QTest::newRow("edit") << "edit" << profilePage("EditProfilePage.qml");
        QTest::newRow("language settings")
            << "language-settings" << profilePage("LanguageSettingsPage.qml");
        QTest::newRow("account security")
            << "account-security" << profilePage("AccountSecurityPage.qml");
        QTest::newRow("change password")
            << "account-password/change" << profilePage("ChangePasswordPage.qml");
        QTest::newRow("blocked users")
            << "blacklist" << QUrl(QStringLiteral("qrc:/Varmesh/Contacts/BlacklistPage.qml"));
    }

    void embeddedEntriesReplaceThePanesPage()
    {
        QFETCH(QString, child);
        QFETCH(QUrl, source);
        // Two foreign pages are stacked first so that the depth tells the outcomes apart:
        // replacing everything gives 1, replacing only the top page 2, and pushing 3.
        pane().show(RoutePage{QUrl(QStringLiteral("qrc:/Other.qml")), {}, QStringLiteral("a")});
        pane().push(RoutePage{QUrl(QStringLiteral("qrc:/Other.qml")), {}, QStringLiteral("b")});
        profile_detail_pane::open(container(), child, true);
        QCOMPARE(pane().depth(), 1);
        const RoutePage shown = pane().pages().first();
        QCOMPARE(shown.source, source);
        QCOMPARE(shown.properties.value(QStringLiteral("embedded")), QVariant(true));
        // An embedded entry must not navigate, so the route is still the one set in init.
        QCOMPARE(router().location(), QStringLiteral("/profile"));
    }

    void routedEntriesOpenOnTheirRoute()
    {
        profile_detail_pane::open(container(), QStringLiteral("account-password"), false);
        QCOMPARE(router().location(), QStringLiteral("/profile/account-password"));
        QCOMPARE(pane().depth(), 0);
    }

    void closingAnEmbeddedPageShowsItsOpener()
    {
        // The page is opened directly, without its opener, so close cannot just uncover a page
        // below. It has to find the parent of account-password/change and show that, embedded
        // again, as the only page.
        profile_detail_pane::open(container(), QStringLiteral("account-password/change"), true);
        profile_detail_pane::close(container(), true);
        QCOMPARE(pane().depth(), 1);
        QCOMPARE(pane().pages().first().source, profilePage("AccountPasswordPage.qml"));
        QCOMPARE(pane().pages().first().properties.value(QStringLiteral("embedded")),
                 QVariant(true));

        // The profile page itself is the branch, not a page of the pane.
        profile_detail_pane::open(container(), QStringLiteral("account-security"), true);
        // A child with one segment has no parent page in the pane, so closing it leaves the pane
        // empty and the route at /profile.
        profile_detail_pane::close(container(), true);
        QCOMPARE(pane().depth(), 0);
        QCOMPARE(router().location(), QStringLiteral("/profile"));
    }

    void closingARoutedPageGoesBack()
    {
        // Two routed entries are opened so that closing the second has a page other than /profile
        // to return to.
        profile_detail_pane::open(container(), QStringLiteral("account-password"), false);
        profile_detail_pane::open(container(), QStringLiteral("account-password/change"), false);
        profile_detail_pane::close(container(), false);
        QCOMPARE(router().location(), QStringLiteral("/profile/account-password"));
    }
};

QTEST_MAIN(ProfileDetailPaneTest)
#include "tst_profile_detail_pane.moc"
