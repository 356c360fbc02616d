/*
 * Exercises the phrase-learning list and the single scenario, first through their state holders
 * and then through the two QML pages that show them. A test signs in or stays signed out, sets the
 * language, and makes the server fail or withdraw scenarios through its developer endpoints; it
 * then reads a holder or loads a page and waits for the resulting state. Faults have to be set
 * before the load they should hit, because reading a holder or opening a page starts loading. The
 * recurring question is what survives a failed reload: cards and phrases stay after an error,
 * while a scenario that is gone loses its phrases.
 */
#include "app/core/logger/captured_log.h"
#include "core/l10n/app_locales.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/router/app_router.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/learn/presentation/pages/learn_page_state.h"
#include "features/learn/providers/learn_scenario_detail_notifier.h"
#include "features/learn/providers/learn_scenarios_notifier.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"
#include "support/local_server_qml_app.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

namespace {

const QUrl kLearnPage(QStringLiteral("qrc:/Varmesh/Learn/LearnPage.qml"));
const QUrl kScenarioPage(QStringLiteral("qrc:/Varmesh/Learn/LearnScenarioPage.qml"));
const QString kRuPhone = QStringLiteral("+79161234567");
const QString kListPath = QStringLiteral("/api/app/v1/learn/scenarios");
const QString kScenarioPath = QStringLiteral("/api/app/v1/learn/scenarios/{scenarioId}");
// Has to name all scenarios the server is seeded with: the empty panel appears only once the last
// of them is withdrawn.
const QStringList kScenarioIds{"greetings", "shopping", "travel",       "social",
                               "health",    "sports",   "celebrations", "study"};

// Expected texts come from the same localizations as the page, so rewording a translation does not
// break the tests. Error keys take the separate lookup below.
QString english(const QString& key)
{
    return lookupAppLocalizations(AppLocales::english()).text(key);
}

QString englishError(const QString& key)
{
    return lookupAppLocalizations(AppLocales::english()).errorMessage(key);
}

QString textOf(QQuickItem* item)
{
    // A missing item yields a text no page shows, so the comparison fails with a readable message
    // instead of crashing on a null pointer.
    return item ? item->property("text").toString() : QStringLiteral("<no item>");
}

} // namespace

// Phrase learning against the real local server: both holders, and both pages loaded offscreen
// in each of their states.
class LearnTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<LocalServerQmlApp> m_app;
    // This pointer and the next are borrowed from m_app; they are set in init() and cleared in
    // cleanup() before their owner goes.
    QmlHost* m_host = nullptr;
    localserver::TestClient* m_dev = nullptr;

    ProviderContainer& container() { return m_app->container(); }
    LearnScenariosNotifier& scenarios() { return container().read(learnScenariosProvider); }
    // Each scenario id has a holder of its own, and reading it for the first time starts its load.
    // Withdrawals and faults meant for that load must come earlier.
    LearnScenarioDetailNotifier& scenario(const QString& id)
    {
        return container().read(learnScenarioDetailProvider(id));
    }

    // Lets the start-up finish without signing in, for the tests that begin signed out.
    void waitForSession() { QVERIFY(m_app->settle()); }

    void signIn() { QVERIFY(m_app->signIn(kRuPhone)); }

    void setLanguage(const char* code)
    {
        container().read(localeProvider).setLocale(AppLocales::fromLanguageCode(code));
    }

    // Only GET requests to the path are hit. Tests that go on to a successful load pass a count of
    // 1, so the fault is used up by one request; the default of -1 serves the table whose rows end
    // with the failure.
    void fault(const QString& path, int status, const QString& code, int count = -1)
    {
        QVERIFY(m_dev
                    ->dev("POST", "/__dev/faults",
                          {{"method", "GET"},
                           {"path", path},
                           {"status", status},
                           {"code", code},
                           {"message", "injected"},
                           {"count", count}})
                    .isOk());
    }

    void withdraw(const QString& id, bool withdrawn = true)
    {
        QVERIFY(m_dev->dev("POST", "/__dev/learn/withdrawn", {{"id", id}, {"withdrawn", withdrawn}})
                    .isOk());
    }

    QStringList titles()
    {
        QStringList shown;
        for (const LearnScenarioSummary& item : scenarios().state().items()) {
            shown.append(item.title);
        }
        return shown;
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    // Qt Test calls this before every test function and every data row, so each row starts with a
    // new app, signed out and with holders that have not loaded yet.
    void init()
    {
        m_app = std::make_unique<LocalServerQmlApp>();
        QVERIFY2(m_app->isReady(), qPrintable(m_app->errorString()));
        m_host = m_app->host.get();
        m_dev = &m_app->dev;
    }

    void cleanup()
    {
        m_host = nullptr;
        m_dev = nullptr;
        m_app.reset();
    }

    void theListFollowsTheInterfaceLanguage()
    {
        setLanguage("en");
        signIn();
        // This first read creates the holder, which reports loading before any reply can have been
        // handled.
        QCOMPARE(scenarios().state().status(), LearnScenariosStatus::loading);
        QTRY_COMPARE_WITH_TIMEOUT(scenarios().state().status(), LearnScenariosStatus::ready, 10000);
        QCOMPARE(titles().size(), 8);
        QCOMPARE(titles().first(), QStringLiteral("Greetings"));
        QCOMPARE(scenarios().state().items().first().iconKey, QStringLiteral("waving_hand"));

        // The old cards stay while the new language's list is on its way.
        setLanguage("ru");
        // The change of language alone starts the reload; nobody calls refresh(). Status and
        // titles are checked before the event loop runs again, while the English cards are still
        // there.
        QCOMPARE(scenarios().state().status(), LearnScenariosStatus::loading);
        QCOMPARE(titles().first(), QStringLiteral("Greetings"));
        // Uses value(0), which gives an empty string for an empty list, because the expression is
        // evaluated again and again while the list may change.
        QTRY_COMPARE_WITH_TIMEOUT(titles().value(0), QStringLiteral("Приветствия"), 10000);
        QCOMPARE(scenarios().state().status(), LearnScenariosStatus::ready);
    }

    void failedListLoadsGiveTheirKey_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("errorKey");
        // Status and code are fillers here: no fault is set for a signed-out row.
        QTest::newRow("signed out") << false << 0 << ""
                                    << "errorUnauthorized";
        QTest::newRow("internal error") << true << 500 << "INTERNAL_ERROR"
                                        << "errorInternalError";
        // For the list, a 404 is an ordinary failed request. For a single scenario it becomes the
        // separate notFound status, as the scenario tests below show.
        QTest::newRow("not found on the list") << true << 404 << "NOT_FOUND"
                                               << "errorRequestFailed";
        QTest::newRow("unauthorized") << true << 401 << "UNAUTHORIZED"
                                      << "errorUnauthorized";
        QTest::newRow("other code") << true << 503 << "BUSY"
                                    << "errorRequestFailed";
    }

    void failedListLoadsGiveTheirKey()
    {
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, errorKey);
        // The fault is set before the holder is read for the first time, so the very first load
        // fails and there are no older cards to keep.
        if (signedIn) {
            signIn();
            fault(kListPath, status, code);
        } else {
            waitForSession();
        }
        QTRY_COMPARE_WITH_TIMEOUT(scenarios().state().status(), LearnScenariosStatus::error, 10000);
        QCOMPARE(scenarios().state().errorKey().value_or(QString()), errorKey);
        QVERIFY(scenarios().state().items().isEmpty());
    }

    void aFailedReloadKeepsTheCards()
    {
        signIn();
        QTRY_COMPARE_WITH_TIMEOUT(scenarios().state().status(), LearnScenariosStatus::ready, 10000);
        // The page's state object is used without QML here, attached to the same container and
        // therefore following the same holder.
        LearnPageState page;
        page.attach(container());
        QCOMPARE(page.body(), LearnPageState::Body::Grid);

        fault(kListPath, 500, QStringLiteral("INTERNAL_ERROR"), 1);
        // The single fault hits this reload. Awaiting it makes the new status readable at once.
        waitForTask(scenarios().refresh());
        QCOMPARE(scenarios().state().status(), LearnScenariosStatus::error);
        QCOMPARE(scenarios().state().errorKey().value_or(QString()),
                 QStringLiteral("errorInternalError"));
        QCOMPARE(titles().size(), 8);
        // The holder is in its error state and still has eight cards, and the page prefers the
        // cards: an error message is for a list with nothing to show.
        QCOMPARE(page.body(), LearnPageState::Body::Grid);
        QCOMPARE(page.scenarios()->rowCount(), 8);
    }

    void aScenarioLoadsOrIsNotFound_data()
    {
        QTest::addColumn<QString>("scenarioId");
        QTest::addColumn<bool>("withdrawn");
        QTest::addColumn<LearnScenarioDetailStatus>("status");
        QTest::addColumn<int>("phrases");
        QTest::newRow("seeded") << "greetings" << false << LearnScenarioDetailStatus::ready << 8;
        QTest::newRow("unknown") << "nothing" << false << LearnScenarioDetailStatus::notFound << 0;
        QTest::newRow("withdrawn") << "travel" << true << LearnScenarioDetailStatus::notFound << 0;
        // Sent unencoded, this id would reach the list instead.
        QTest::newRow("path in the id")
            << "../scenarios" << false << LearnScenarioDetailStatus::notFound << 0;
        // Sent unencoded, everything from the question mark on would be a query, and the request
        // would load "greetings" with its 8 phrases instead of finding nothing.
        QTest::newRow("query in the id")
            << "greetings?x=1" << false << LearnScenarioDetailStatus::notFound << 0;
    }

    void aScenarioLoadsOrIsNotFound()
    {
        QFETCH(QString, scenarioId);
        QFETCH(bool, withdrawn);
        QFETCH(LearnScenarioDetailStatus, status);
        QFETCH(int, phrases);
        signIn();
        if (withdrawn) {
            withdraw(scenarioId);
        }
        LearnScenarioDetailNotifier& holder = scenario(scenarioId);
        // Waits for the end of loading, not for the expected status, so a wrong result fails in
        // the comparison that follows with both values named, and not as a timeout.
        QTRY_VERIFY_WITH_TIMEOUT(holder.state().status() != LearnScenarioDetailStatus::loading,
                                 10000);
        QCOMPARE(holder.state().status(), status);
        // Not found is a status of its own and carries no error key, so the page can tell it from
        // a failure worth retrying.
        QVERIFY(!holder.state().errorKey());
        // Without a detail the count is taken as 0, the number given in the notFound rows.
        QCOMPARE(holder.state().detail() ? int(holder.state().detail()->phrases.size()) : 0,
                 phrases);
    }

    void aScenarioWithdrawnMeanwhileDropsItsPhrases()
    {
        signIn();
        LearnScenarioDetailNotifier& holder = scenario(QStringLiteral("travel"));
        QTRY_COMPARE_WITH_TIMEOUT(holder.state().status(), LearnScenarioDetailStatus::ready, 10000);
        // One refresh fails and uses up the fault; the next must get the server's real answer. The
        // first keeps the phrases, since a server error says nothing about the scenario, while the
        // second drops them because it is gone.
        fault(kScenarioPath, 500, QStringLiteral("INTERNAL_ERROR"), 1);
        waitForTask(holder.refresh());
        QCOMPARE(holder.state().status(), LearnScenarioDetailStatus::error);
        QVERIFY(holder.state().detail());

        withdraw(QStringLiteral("travel"));
        waitForTask(holder.refresh());
        QCOMPARE(holder.state().status(), LearnScenarioDetailStatus::notFound);
        QVERIFY(!holder.state().detail());
    }

    void theLearnPageShowsEachState()
    {
        // Signed out on purpose: the load started by the page must end in the unauthorized error
        // checked first.
        waitForSession();
        setLanguage("en");
        QQuickItem* page = m_host->load(kLearnPage);
        QVERIFY(page);
        QVERIFY(findItem(page, QStringLiteral("loadingIndicator"))->isVisible());
        QVERIFY(m_host->show());
        QCOMPARE(textOf(findItem(page, QStringLiteral("pageTitle"))), english("learnTitle"));

        // Signed out: the error with a retry.
        QQuickItem* message = findItem(page, QStringLiteral("stateMessage"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(message), englishError("errorUnauthorized"), 10000);
        QVERIFY(message->isVisible());
        QQuickItem* retry = findItem(page, QStringLiteral("retryButton"));
        QVERIFY(retry->isVisible());
        QVERIFY(!findItem(page, QStringLiteral("scenarioGrid"))->isVisible());

        signIn();
        // The page is not reloaded: the retry on the existing page has to lead from the error to
        // the grid.
        clickItem(retry);
        QQuickItem* grid = findItem(page, QStringLiteral("scenarioGrid"));
        QTRY_VERIFY_WITH_TIMEOUT(grid->isVisible(), 10000);
        QCOMPARE(grid->property("count").toInt(), 8);
        QVERIFY(!message->isVisible());
        // The grid's count comes from the model, but its cards are created during layout and may
        // appear a moment later.
        QTRY_VERIFY(!findItems(page, QStringLiteral("cardTitle")).isEmpty());
        QCOMPARE(textOf(findItems(page, QStringLiteral("cardTitle")).first()),
                 QStringLiteral("Greetings"));

        // Every scenario withdrawn: the empty panel, without a retry.
        for (const QString& id : kScenarioIds) {
            withdraw(id);
        }
        waitForTask(scenarios().refresh());
        // An empty list is a valid answer, so the message comes without a retry, unlike the error
        // state above.
        QTRY_VERIFY(message->isVisible());
        QCOMPARE(textOf(message), english("learnEmpty"));
        QVERIFY(!retry->isVisible());
        QVERIFY(!grid->isVisible());
    }

    void tappingACardOpensItsScenarioInTheDetailPane()
    {
        signIn();
        AppRouter& router = container().read(appRouterProvider);
        router.go(QStringLiteral("/learn"));
        DesktopDetailPaneNotifier& pane = container().read(desktopDetailPaneProvider);
        // Puts an unrelated page into the pane first. The depth of 1 after the tap then shows that
        // a card replaces the pane's content and does not stack on top of it.
        pane.show(RoutePage{QUrl(QStringLiteral("qrc:/Other.qml")), {}, QStringLiteral("other")});
        QQuickItem* page = m_host->load(kLearnPage);
        QVERIFY(m_host->show());
        // Two cards are enough, since the second is tapped; the first would not show whether the
        // right id is passed on.
        QTRY_VERIFY_WITH_TIMEOUT(findItems(page, QStringLiteral("scenarioCard")).size() >= 2,
                                 10000);
        QQuickItem* second = findItems(page, QStringLiteral("scenarioCard")).at(1);
        // A card without a size has no usable point to click, so layout must have reached it.
        QTRY_VERIFY(second->isVisible() && second->width() > 0);
        clickItem(second);
        // The list stays where it is: the scenario opens beside it, and the router's location does
        // not change.
        QCOMPARE(router.location(), QStringLiteral("/learn"));
        QCOMPARE(pane.depth(), 1);
        const RoutePage shown = pane.pages().first();
        QCOMPARE(shown.source, kScenarioPage);
        QCOMPARE(shown.properties.value("scenarioId").toString(), QStringLiteral("shopping"));
        // An embedded page has no back button, which the not-found test below checks on the page
        // itself.
        QCOMPARE(shown.properties.value("embedded").toBool(), true);
    }

    void theScenarioPageShowsItsPhrases()
    {
        signIn();
        setLanguage("ru");
        QQuickItem* page = m_host->load(kScenarioPage, {{"scenarioId", "greetings"}});
        QVERIFY(page);
        // Read right after loading, before the reply is in: the page carries the general section
        // title until the scenario's own title is known.
        QCOMPARE(textOf(findItem(page, QStringLiteral("pageTitle"))), QStringLiteral("Обучение"));
        QVERIFY(m_host->show());
        QQuickItem* list = findItem(page, QStringLiteral("phraseList"));
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 10000);
        QCOMPARE(list->property("count").toInt(), 8);
        QCOMPARE(textOf(findItem(page, QStringLiteral("pageTitle"))),
                 QStringLiteral("Приветствия"));
        // Loaded without "embedded", so the page stands alone and offers the way back.
        QVERIFY(findItem(page, QStringLiteral("backButton"))->isVisible());

        QTRY_VERIFY(findItem(page, QStringLiteral("phraseTile")));
        QQuickItem* first = findItem(page, QStringLiteral("phraseTile"));
        QCOMPARE(textOf(findItem(first, QStringLiteral("phrasePosition"))), QStringLiteral("1"));
        // Two text lines per phrase: the Chinese original first, then its translation in the
        // interface language, here Russian.
        const QList<QQuickItem*> lines = findItems(first, QStringLiteral("phraseText"));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(textOf(lines[0]), QStringLiteral("你好"));
        QCOMPARE(textOf(lines[1]), QStringLiteral("Привет"));
    }

    void theScenarioPageShowsNotFoundAndErrors_data()
    {
        QTest::addColumn<QString>("scenarioId");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("retry");
        // The expected messages are put together in the data function, before any app exists,
        // straight from the English localizations.
        QTest::newRow("not found")
            << "nothing" << false << english("learnScenarioNotFound") << false;
        QTest::newRow("backend failure")
            << "greetings" << true << englishError("errorInternalError") << true;
    }

    void theScenarioPageShowsNotFoundAndErrors()
    {
        QFETCH(QString, scenarioId);
        QFETCH(bool, failing);
        QFETCH(QString, message);
        QFETCH(bool, retry);
        signIn();
        setLanguage("en");
        // Set before the page is loaded, as loading sends the request. With a count of 1, the tap
        // on retry below gets the real scenario.
        if (failing) {
            fault(kScenarioPath, 500, QStringLiteral("INTERNAL_ERROR"), 1);
        }
        QQuickItem* page =
            m_host->load(kScenarioPage, {{"scenarioId", scenarioId}, {"embedded", true}});
        QVERIFY(m_host->show());
        QQuickItem* shown = findItem(page, QStringLiteral("stateMessage"));
        QTRY_VERIFY_WITH_TIMEOUT(shown->isVisible(), 10000);
        QCOMPARE(textOf(shown), message);
        // No scenario was loaded in either row, so the title remains the general one.
        QCOMPARE(textOf(findItem(page, QStringLiteral("pageTitle"))), english("learnTitle"));
        QVERIFY(!findItem(page, QStringLiteral("backButton"))->isVisible());
        QQuickItem* retryButton = findItem(page, QStringLiteral("retryButton"));
        QCOMPARE(retryButton->isVisible(), retry);
        // Not found offers no retry because asking again would not bring the scenario back; after
        // a server error the retry must lead to the phrases and hide the message.
        if (retry) {
            clickItem(retryButton);
            QTRY_VERIFY_WITH_TIMEOUT(findItem(page, QStringLiteral("phraseList"))->isVisible(),
                                     10000);
            QVERIFY(!shown->isVisible());
        }
    }
};

// Needs the full GUI application, as the tests load QML pages and click on their items.
QTEST_MAIN(LearnTest)
#include "tst_learn.moc"
