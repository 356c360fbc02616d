#include "app/core/logger/captured_log.h"
#include "app/core/network/api_base_url.h"
#include "app/core/network/fake_package_info.h"
#include "app/features/auth/recording_im_link.h"
#include "core/config/package_info_provider.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/translate/presentation/pages/translate_page_state.h"
#include "features/translate/providers/translate_tool_notifier.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"
#include "support/qml_host.h"
#include "support/wait_for_task.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QTest>

#include <memory>

namespace {

const QUrl kPage(QStringLiteral("qrc:/Varmesh/Translate/TranslatePage.qml"));
const QString kRuPhone = QStringLiteral("+79161234567");
const QString kEnPhone = QStringLiteral("+12025550123");
const QString kTargetKey = QStringLiteral("translate_tool_target_lang");

} // namespace

// The translate tool's holder and page against the real local server, whose scripted streams
// play slow, stalled and broken translations.
class TranslateToolTest : public QObject {
    Q_OBJECT

private:
    FakePackageInfo m_packageInfo{QStringLiteral("1.0.0"), QStringLiteral("1")};
    RecordingImLink m_imLink;
    std::unique_ptr<localserver::TestServer> m_server;
    std::unique_ptr<localserver::TestClient> m_dev;
    std::unique_ptr<QmlHost> m_host;

    ProviderContainer& container() { return m_host->container(); }
    TranslateToolNotifier& tool() { return container().read(translateToolProvider); }
    const TranslateToolState& state() { return tool().state(); }

    void signIn(const QString& phone)
    {
        AuthNotifier& auth = container().read(authProvider);
        QTRY_VERIFY_WITH_TIMEOUT(auth.state().status() != AuthStatus::loading, 10000);
        waitForTask(auth.loginWithPassword(phone, QStringLiteral("Varmesh123")));
        QCOMPARE(auth.state().status(), AuthStatus::authenticated);
    }

    void script(const QJsonObject& body)
    {
        QVERIFY(m_dev->dev("POST", "/__dev/translation/scripts", body).isOk());
    }

    qsizetype scriptsWaiting()
    {
        return m_dev->dev("GET", "/__dev/translation/scripts")
            .data()
            .value("items")
            .toArray()
            .size();
    }

    // Runs a translation to its end and gives the texts the result showed on the way.
    QStringList translateAndWatch(const QString& text)
    {
        QStringList shown;
        const auto connection = connect(&tool(), &NotifierBase::changed, this, [this, &shown] {
            const QString result = state().resultTextOrEmpty();
            if (state().hasResult() && (shown.isEmpty() || shown.last() != result)) {
                shown.append(result);
            }
        });
        const bool accepted = waitForTask(tool().translate(text));
        disconnect(connection);
        return accepted ? shown : QStringList{QStringLiteral("refused")};
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    void init()
    {
        m_server = std::make_unique<localserver::TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        m_dev = std::make_unique<localserver::TestClient>(m_server->baseUrl(), m_server->devKey());
        useApiBaseUrl(m_server->baseUrl().toString());
        m_host = std::make_unique<QmlHost>(QSize(800, 1000));
        container().overrideWithValue(packageInfoProvider,
                                      static_cast<PackageInfo*>(&m_packageInfo));
        container().overrideWithValue(imSessionLinkProvider,
                                      static_cast<ImSessionLink*>(&m_imLink));
    }

    void cleanup()
    {
        m_host.reset();
        m_dev.reset();
        m_server.reset();
    }

    void theStreamIsShownInPartsInOrder()
    {
        signIn(kRuPhone);
        tool().setTargetLanguage(QStringLiteral("en"));
        script({{"deltas", QJsonArray{"Good ", "morning", "!"}}, {"pause_ms", 100}});
        const QStringList shown = translateAndWatch(QStringLiteral("Доброе утро!"));
        QCOMPARE(shown.mid(0, 3), (QStringList{"Good ", "Good morning", "Good morning!"}));
        QVERIFY(!state().isTranslating());
        QVERIFY(!state().errorKey());
        QCOMPARE(state().resultTextOrEmpty(), QStringLiteral("Good morning!"));
    }

    void theResultComesFromTheFinalEvent_data()
    {
        QTest::addColumn<QJsonObject>("finalEvent");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("hasResult");

        const QJsonObject blankTarget{
            {"type", "done"},
            {"translation", " Hello "},
            {"status", "completed"},
            {"translations", QJsonObject{{"en", QJsonObject{{"text", "  "}}}}}};
        QTest::newRow("blank target entry: the primary translation")
            << blankTarget << "Hello" << true;
        const QJsonObject target{
            {"type", "done"},
            {"translation", "Hi"},
            {"status", "completed"},
            {"translations", QJsonObject{{"en", QJsonObject{{"text", "Hello there"}}}}}};
        QTest::newRow("target entry first") << target << "Hello there" << true;
        const QJsonObject empty{{"type", "done"}, {"translation", ""}, {"status", "completed"}};
        QTest::newRow("nothing translated, nothing streamed") << empty << "" << false;
    }

    void theResultComesFromTheFinalEvent()
    {
        QFETCH(QJsonObject, finalEvent);
        QFETCH(QString, result);
        QFETCH(bool, hasResult);
        signIn(kRuPhone);
        tool().setTargetLanguage(QStringLiteral("en"));
        script({{"deltas", QJsonArray{}}, {"final_event", finalEvent}});
        translateAndWatch(QStringLiteral("Привет"));
        QVERIFY(!state().errorKey());
        QCOMPARE(state().hasResult(), hasResult);
        QCOMPARE(state().resultTextOrEmpty(), result);
    }

    void failuresShowTheirKeyAndClearTheResult_data()
    {
        QTest::addColumn<QJsonObject>("scriptBody");
        QTest::addColumn<QString>("errorKey");

        QTest::newRow("error event")
            << QJsonObject{{"end", "error"}, {"error_message", "llm unavailable"}}
            << "errorInternalError";
        QTest::newRow("closed without done")
            << QJsonObject{{"end", "close"}} << "errorRequestFailed";
        QTest::newRow("broken connection") << QJsonObject{{"end", "abort"}} << "errorRequestFailed";
    }

    void failuresShowTheirKeyAndClearTheResult()
    {
        QFETCH(QJsonObject, scriptBody);
        QFETCH(QString, errorKey);
        signIn(kRuPhone);
        script(scriptBody);
        translateAndWatch(QStringLiteral("Спасибо"));
        QVERIFY(!state().isTranslating());
        QCOMPARE(state().errorKeyOrEmpty(), errorKey);
        QVERIFY(!state().hasResult());
    }

    void aStalledStreamTimesOut()
    {
        signIn(kRuPhone);
        tool().setStallTimeout(std::chrono::milliseconds(500));
        script({{"deltas", QJsonArray{"Hel", "lo"}}, {"pause_ms", 60000}});
        QVERIFY(waitForTask(tool().translate(QStringLiteral("Привет"))));
        QVERIFY(!state().isTranslating());
        QCOMPARE(state().errorKeyOrEmpty(), QStringLiteral("errorTranslationTimedOut"));
        QVERIFY(!state().hasResult());

        // The tool is free again: the next translation goes through.
        QVERIFY(waitForTask(tool().translate(QStringLiteral("Привет"))));
        QVERIFY(!state().errorKey());
        QVERIFY(state().hasResult());
    }

    void cancelStopsAStalledStreamWithoutAnError()
    {
        signIn(kRuPhone);
        script({{"deltas", QJsonArray{"Hel", "lo"}}, {"pause_ms", 60000}});
        auto running = tool().translate(QStringLiteral("Привет"));
        QVERIFY(state().isTranslating());
        // Cancelled once the server has taken the script and stalls.
        QTRY_VERIFY_WITH_TIMEOUT(scriptsWaiting() == 0, 10000);
        tool().cancel();
        QVERIFY(!state().isTranslating());
        QVERIFY(waitForTask(std::move(running)));
        QVERIFY(!state().isTranslating());
        QVERIFY(!state().errorKey());
        QVERIFY(!state().hasResult());

        QVERIFY(waitForTask(tool().translate(QStringLiteral("Привет"))));
        QVERIFY2(state().hasResult(), qPrintable(state().errorKeyOrEmpty()));
    }

    void inputIsRefusedWhenBlankOrTooLong_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("blank") << QStringLiteral("  \n ");
        // 251 characters outside the basic plane: 502 UTF-16 code units.
        QString emoji;
        for (int i = 0; i < 251; ++i) {
            emoji += QStringLiteral("😀");
        }
        QTest::newRow("over 500 code units") << emoji;
    }

    void inputIsRefusedWhenBlankOrTooLong()
    {
        QFETCH(QString, input);
        signIn(kRuPhone);
        const TranslateToolState before = state();
        QCOMPARE(waitForTask(tool().translate(input)), false);
        QCOMPARE(state(), before);
    }

    void theLanguageIsTheStoredOneElseTheProfiles_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("language");
        QTest::newRow("stored RU") << kEnPhone << "RU"
                                   << "ru";
        QTest::newRow("nothing stored, English profile") << kEnPhone << ""
                                                         << "en";
        QTest::newRow("nothing stored, Russian profile") << kRuPhone << ""
                                                         << "ru";
    }

    void theLanguageIsTheStoredOneElseTheProfiles()
    {
        QFETCH(QString, phone);
        QFETCH(QString, stored);
        QFETCH(QString, language);
        if (!stored.isEmpty()) {
            m_host->preferences().setString(kTargetKey, stored);
        }
        container().read(authProvider);
        QTRY_VERIFY_WITH_TIMEOUT(
            container().read(authProvider).state().status() != AuthStatus::loading, 10000);
        // Signing in runs the initialisation again for the new user.
        tool();
        signIn(phone);
        QTRY_VERIFY(state().isInitialized());
        QCOMPARE(state().targetLanguageCode(), language);
    }

    void signingOutForgetsTheResultAndTheLanguage()
    {
        signIn(kRuPhone);
        tool().setTargetLanguage(QStringLiteral("zh"));
        QVERIFY(waitForTask(tool().translate(QStringLiteral("Спасибо"))));
        QVERIFY(state().hasResult());

        waitForTask(container().read(authProvider).signOut());
        QVERIFY(!state().hasResult());
        QVERIFY(!m_host->preferences().getString(kTargetKey));

        signIn(kEnPhone);
        QTRY_VERIFY(state().isInitialized());
        QCOMPARE(state().targetLanguageCode(), QStringLiteral("en"));
        QVERIFY(!state().hasResult());
    }

    void thePageTranslatesCountsAndCopies()
    {
        signIn(kRuPhone);
        tool().setTargetLanguage(QStringLiteral("en"));
        QQuickItem* page = m_host->load(kPage);
        QVERIFY(page);
        QVERIFY(m_host->show());
        auto* pageState = page->findChild<TranslatePageState*>();
        QVERIFY(pageState);
        QQuickItem* counter = findItem(page, QStringLiteral("counter"));
        QQuickItem* button = findItem(page, QStringLiteral("translateButton"));

        QVERIFY(!button->isEnabled());
        pageState->setInputText(QString(501, u'a'));
        QCOMPARE(counter->property("text").toString(), QStringLiteral("501 / 500 characters"));
        QCOMPARE(counter->property("color").value<QColor>(), QColor("#D03050"));
        QVERIFY(!button->isEnabled());

        pageState->setInputText(QStringLiteral("Доброе утро"));
        QVERIFY(button->isEnabled());
        script({{"deltas", QJsonArray{"Good ", "morning"}}, {"pause_ms", 300}});
        clickItem(button);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(page, QStringLiteral("cancelButton"))->isVisible(),
                                 10000);
        QQuickItem* result = findItem(page, QStringLiteral("resultText"));
        QTRY_COMPARE_WITH_TIMEOUT(result->property("text").toString(), QStringLiteral("Good "),
                                  10000);
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->isTranslating(), 10000);
        QCOMPARE(result->property("text").toString(), QStringLiteral("Good morning"));

        QQuickItem* copy = findItem(page, QStringLiteral("copyButton"));
        QTRY_VERIFY(copy->isVisible());
        clickItem(copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Good morning"));
        QVERIFY(pageState->copied());
        QVERIFY(!copy->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->copied(), 10000);

        clickItem(copy);
        QVERIFY(pageState->copied());
        pageState->clear();
        QVERIFY(!pageState->copied());
        QVERIFY(!state().hasResult());
        QCOMPARE(pageState->inputLength(), 0);
    }
};

QTEST_MAIN(TranslateToolTest)
#include "tst_translate_tool.moc"
