/*
 * Drives the translate tool in a running app against a local server and compares the outcome with
 * the tool's state, the page's items, the stored preferences and the clipboard. A test signs in
 * where it needs a user, queues a scripted answer or a fault through the server's /__dev routes,
 * calls translate() and waits for the returned task. Queueing has to come before translate(), as
 * the request takes what is waiting when it arrives. The finished task does not say whether a
 * translation was found, so the tests read that from state(). Functions ending in _data supply the
 * rows for the test of the same name.
 */
#include "app/core/logger/captured_log.h"
#include "features/translate/presentation/pages/translate_page_state.h"
#include "features/translate/providers/translate_tool_notifier.h"
#include "support/local_server_qml_app.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QTest>

#include <memory>

namespace {

const QUrl kPage(QStringLiteral("qrc:/Varmesh/Translate/TranslatePage.qml"));
// Signing in with this number gives a user with a Russian profile, with the next one a user with
// an English profile; the language tests depend on that difference.
const QString kRuPhone = QStringLiteral("+79161234567");
const QString kEnPhone = QStringLiteral("+12025550123");
// The tests use this key to plant a stored language and to check that signing out removed it.
const QString kTargetKey = QStringLiteral("translate_tool_target_lang");
// The placeholder stays in the path as it is, so a fault can be set without knowing the session id
// of the signed-in user.
const QString kMessagesRoute =
    QStringLiteral("/api/app/v1/translation/sessions/{sessionId}/messages");

} // namespace

// The translate tool's holder and page against the real local server: its phrase book and its
// ambiguous words, scripted answers of other shapes, failures, and answers that come late or
// never.
class TranslateToolTest : public QObject {
    Q_OBJECT

private:
    // Lives from init() to cleanup(). The accessors below dereference it without a check, so they
    // may be called only between the two.
    std::unique_ptr<LocalServerQmlApp> m_app;

    ProviderContainer& container() { return m_app->container(); }
    QmlHost& host() { return *m_app->host; }
    TranslateToolNotifier& tool() { return container().read(translateToolProvider); }
    // Returns a reference to the notifier's state, so a test that needs an earlier state for
    // comparison has to copy it.
    const TranslateToolState& state() { return tool().state(); }

    // A failed QVERIFY in a helper leaves only the helper: the calling test is marked as failed
    // but runs on.
    void signIn(const QString& phone) { QVERIFY(m_app->signIn(phone)); }

    // Queues one answer whose data is exactly `data`, which lets a test send shapes that the
    // phrase book would not produce.
    void plainAnswer(const QJsonObject& data)
    {
        QVERIFY(
            m_app->dev.dev("POST", "/__dev/translation/scripts", {{"plain_data", data}}).isOk());
    }

    // The next tool request waits `delayMs`, then gets `code` with `status` (the real answer
    // when `status` is 0).
    void fault(int delayMs, int status = 0, const QString& code = {})
    {
        // With a count of 1 the fault is spent on one request, so a second translation in the same
        // test gets a normal answer.
        QJsonObject json{{"method", "POST"}, {"path", kMessagesRoute}, {"count", 1}};
        // Zero values are left out of the request: fault(60000) sends only a delay, fault(0, 503,
        // code) only an error.
        if (delayMs > 0) {
            json.insert("delay_ms", delayMs);
        }
        if (status > 0) {
            json.insert("status", status);
            json.insert("code", code);
            json.insert("message", "injected");
        }
        QVERIFY(m_app->dev.dev("POST", "/__dev/faults", json).isOk());
    }

    // Falls to 0 once a request has picked up the fault, which tells a test that its request has
    // reached the server.
    qsizetype faultsWaiting()
    {
        return m_app->dev.dev("GET", "/__dev/faults").data().value("items").toArray().size();
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    void init()
    {
        // Qt Test calls init() before each data row as well, so rows do not share an app. When the
        // app is not ready, the test function is skipped and the app's own error text is reported.
        m_app = std::make_unique<LocalServerQmlApp>();
        QVERIFY2(m_app->isReady(), qPrintable(m_app->errorString()));
    }

    // Without this reset the assignment in init() would build the next app while the old one still
    // exists, since the old object is destroyed only after the new one is made.
    void cleanup() { m_app.reset(); }

    void translatesIntoTheChosenLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        // The blanks around the phrase must not keep it from being found.
        QTest::newRow("Russian into English") << "en"
                                              << "  Доброе утро  "
                                              << "Good morning";
        QTest::newRow("Chinese into Russian") << "ru"
                                              << "谢谢"
                                              << "Спасибо";
        QTest::newRow("English into Chinese") << "zh"
                                              << "Where are you?"
                                              << "你在哪里？";
    }

    // The local server answers only its caller's own tool session, so an answer also shows that
    // the request went to "tool_translate_" + the user's id.
    void translatesIntoTheChosenLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(QString, result);
        signIn(kRuPhone);
        tool().setTargetLanguage(language);
        QVERIFY(waitForTask(tool().translate(text)));
        QVERIFY(!state().isTranslating());
        QVERIFY2(!state().errorKey(), qPrintable(state().errorKeyOrEmpty()));
        QCOMPARE(state().resultTextOrEmpty(), result);
        QVERIFY(!state().hasClarification());
    }

    // All rows ask for English. The result is the non-blank "en" entry of "translations", else
    // "translation", else the question if the status is needs_clarification. hasResult and result
    // are separate columns because a result can exist and still be empty.
    void theAnswerDecidesResultAndReadings_data()
    {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<bool>("hasResult");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("hasClarification");
        QTest::addColumn<QString>("clarification");

        // The "en" entry holds only blanks and is passed over; " Hello " is then taken and trimmed
        // to "Hello".
        QTest::newRow("blank target entry: the primary translation")
            << QJsonObject{{"translation", " Hello "},
                           {"status", "completed"},
                           {"translations", QJsonObject{{"en", QJsonObject{{"text", "  "}}}}}}
            << true << "Hello" << false << "";
        // "Hello" wins over the primary "Hi" and over the "zh" entry written before it.
        QTest::newRow("target entry first")
            << QJsonObject{{"translation", "Hi"},
                           {"translations", QJsonObject{{"zh", QJsonObject{{"text", "你好"}}},
                                                        {"en", QJsonObject{{"text", "Hello"}}}}}}
            << true << "Hello" << false << "";
        // An empty answer is not an error: the state has neither a result nor an error key.
        QTest::newRow("nothing translated, nothing asked")
            << QJsonObject{{"translation", ""}, {"status", "completed"}} << false << "" << false
            << "";
        // The question takes the place of the result and keeps its blanks, unlike a translation.
        // The options are joined by line breaks with the number turned into text, so ["river
        // bank", 3] reads "river bank\n3".
        QTest::newRow("a question with readings, one of them a number")
            << QJsonObject{{"translation", ""},
                           {"status", "needs_clarification"},
                           {"clarification", QJsonObject{{"question", " Which one? "},
                                                         {"options", QJsonArray{"river bank", 3}},
                                                         {"word", "bank"}}}}
            << true << " Which one? " << true << "river bank\n3";
        // Here a result exists but is empty, which only hasResult() can tell from having none.
        QTest::newRow("asked back without a question")
            << QJsonObject{{"status", "needs_clarification"},
                           {"clarification", QJsonObject{{"options", QJsonArray{"a", "b"}}}}}
            << true << "" << true << "a\nb";
        // The readings stay available although the question itself gives way to "Bank".
        QTest::newRow("a translation wins over the question")
            << QJsonObject{{"translation", "Bank"},
                           {"status", "needs_clarification"},
                           {"clarification",
                            QJsonObject{{"question", "Which one?"}, {"options", QJsonArray{"a"}}}}}
            << true << "Bank" << true << "a";
        // With the status completed the question does not become the result, and an empty option
        // list gives no readings.
        QTest::newRow("readings without being asked back, no options")
            << QJsonObject{{"translation", ""},
                           {"status", "completed"},
                           {"clarification",
                            QJsonObject{{"question", "Which one?"}, {"options", QJsonArray{}}}}}
            << false << "" << false << "";
    }

    void theAnswerDecidesResultAndReadings()
    {
        QFETCH(QJsonObject, data);
        QFETCH(bool, hasResult);
        QFETCH(QString, result);
        QFETCH(bool, hasClarification);
        QFETCH(QString, clarification);
        signIn(kRuPhone);
        tool().setTargetLanguage(QStringLiteral("en"));
        plainAnswer(data);
        // The text sent plays no part here, as the queued answer decides what comes back.
        QVERIFY(waitForTask(tool().translate(QStringLiteral("Привет"))));
        QVERIFY2(!state().errorKey(), qPrintable(state().errorKeyOrEmpty()));
        QCOMPARE(state().hasResult(), hasResult);
        QCOMPARE(state().resultTextOrEmpty(), result);
        QCOMPARE(state().hasClarification(), hasClarification);
        QCOMPARE(state().clarificationTextOrEmpty(), clarification);
    }

    // A status of 0 marks the row that gets a scripted answer instead of an injected error.
    // BAD_GATEWAY has no key of its own and ends in errorRequestFailed, as does a translation that
    // is a number.
    void failuresShowTheirKeyAndClearTheResult_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<QString>("errorKey");
        QTest::newRow("model unavailable")
            << 503 << "LLM_UNAVAILABLE" << QJsonObject() << "errorInternalError";
        QTest::newRow("invalid input")
            << 400 << "INVALID_INPUT" << QJsonObject() << "errorInvalidRequest";
        QTest::newRow("forbidden") << 403 << "FORBIDDEN" << QJsonObject() << "errorUnauthorized";
        QTest::newRow("pending") << 409 << "TRANSLATION_PENDING" << QJsonObject()
                                 << "errorTranslationResultPending";
        QTest::newRow("other code")
            << 502 << "BAD_GATEWAY" << QJsonObject() << "errorRequestFailed";
        QTest::newRow("a translation that is no text")
            << 0 << "" << QJsonObject{{"translation", 5}} << "errorRequestFailed";
    }

    void failuresShowTheirKeyAndClearTheResult()
    {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QJsonObject, data);
        QFETCH(QString, errorKey);
        signIn(kRuPhone);
        // The first translation asks back, which fills both the result and the readings. Without
        // it the last two checks would pass on a state that had nothing to clear.
        plainAnswer(QJsonObject{
            {"status", "needs_clarification"},
            {"clarification", QJsonObject{{"question", "?"}, {"options", QJsonArray{"a"}}}}});
        QVERIFY(waitForTask(tool().translate(QStringLiteral("Спасибо"))));
        QVERIFY(state().hasResult() && state().hasClarification());

        if (status > 0) {
            fault(0, status, code);
        } else {
            plainAnswer(data);
        }
        // The task yields true even though the request fails: it is false for refused input, not
        // for an error, so the failure shows only in errorKey.
        QVERIFY(waitForTask(tool().translate(QStringLiteral("Спасибо"))));
        QVERIFY(!state().isTranslating());
        QCOMPARE(state().errorKeyOrEmpty(), errorKey);
        QVERIFY(!state().hasResult());
        QVERIFY(!state().hasClarification());
    }

    void aHungRequestTimesOut()
    {
        signIn(kRuPhone);
        // The limit is set before the request starts and is far below the server's delay of 60000
        // ms, so the client's timeout is sure to come first.
        tool().setTimeout(std::chrono::milliseconds(500));
        fault(60000);
        QVERIFY(waitForTask(tool().translate(QStringLiteral("Привет"))));
        QVERIFY(!state().isTranslating());
        QCOMPARE(state().errorKeyOrEmpty(), QStringLiteral("errorTranslationTimedOut"));
        QVERIFY(!state().hasResult());

        // The tool is free again: the next translation goes through.
        tool().setTimeout(TranslateToolNotifier::kDefaultTimeout);
        // The fault was used up by the first request. The default limit is back because 500 ms
        // could also cut off a normal answer that is merely slow.
        QVERIFY(waitForTask(tool().translate(QStringLiteral("Привет"))));
        QVERIFY2(!state().errorKey(), qPrintable(state().errorKeyOrEmpty()));
        QVERIFY(state().hasResult());
    }

    void cancelStopsAHungRequestWithoutAnError()
    {
        signIn(kRuPhone);
        fault(60000);
        // The task is kept instead of awaited, so the test can act while the request runs;
        // isTranslating() is already true when translate() returns.
        auto running = tool().translate(QStringLiteral("Привет"));
        QVERIFY(state().isTranslating());
        // Cancelled once the server holds the request.
        QTRY_VERIFY_WITH_TIMEOUT(faultsWaiting() == 0, 10000);
        QElapsedTimer stopping;
        stopping.start();
        // The state changes at once, before the task has ended, which is why it is checked here
        // and again after the wait.
        tool().cancel();
        QVERIFY(!state().isTranslating());
        // Waiting for the cancelled task makes sure its ending is over, so the checks below would
        // catch a late result or error written by it.
        QVERIFY(waitForTask(std::move(running)));
        // The request itself stopped: the server would hold it for a minute.
        QVERIFY(stopping.elapsed() < 30000);
        QVERIFY(!state().isTranslating());
        QVERIFY(!state().errorKey());
        QVERIFY(!state().hasResult());

        // Cancelling leaves the tool usable: the delay was for one request, and this one gets its
        // answer.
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
        // Counted as characters this text would fit, with 251 against 500. It is refused because
        // the limit counts code units, two for each emoji.
        QTest::newRow("over 500 code units") << emoji;
    }

    void inputIsRefusedWhenBlankOrTooLong()
    {
        QFETCH(QString, input);
        signIn(kRuPhone);
        // A copy, not a reference: with a reference the comparison below would hold the state
        // against itself.
        const TranslateToolState before = state();
        // False means the input was turned down before any work began, and the equal state shows
        // that not even an error key was set.
        QCOMPARE(waitForTask(tool().translate(input)), false);
        QCOMPARE(state(), before);
    }

    void withoutASignedInUserNothingIsSent()
    {
        QVERIFY(m_app->settle());
        // This answer serves as a tripwire: a request that did go out would use it up and put
        // "sent" into the result.
        plainAnswer(QJsonObject{{"translation", "sent"}});
        // Unlike blank input, the call is accepted and ends with an error key.
        QVERIFY(waitForTask(tool().translate(QStringLiteral("Привет"))));
        QCOMPARE(state().errorKeyOrEmpty(), QStringLiteral("errorUnauthorized"));
        QVERIFY(!state().hasResult());
        // The one script still listed is the sign that no request reached the translation route.
        QCOMPARE(m_app->dev.dev("GET", "/__dev/translation/scripts")
                     .data()
                     .value("items")
                     .toArray()
                     .size(),
                 1);
    }

    // The first row pairs a stored Russian with an English profile, so "ru" can only come from the
    // preference; it also shows that "RU" is brought to lower case. An empty `stored` means that
    // no preference is written.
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
        // The preference has to be in place before the tool first reads it.
        if (!stored.isEmpty()) {
            host().preferences().setString(kTargetKey, stored);
        }
        QVERIFY(m_app->settle());
        // Signing in runs the initialisation again for the new user.
        tool();
        signIn(phone);
        // Initialisation may still be running when signIn() returns, so the language is compared
        // only after it has finished.
        QTRY_VERIFY(state().isInitialized());
        QCOMPARE(state().targetLanguageCode(), language);
    }

    void signingOutForgetsTheResultAndTheLanguage()
    {
        signIn(kRuPhone);
        // Chinese matches neither user's profile. If it outlived the sign-out, the second user
        // would start with "zh" instead of "en".
        tool().setTargetLanguage(QStringLiteral("zh"));
        QVERIFY(waitForTask(tool().translate(QStringLiteral("Спасибо"))));
        QVERIFY(state().hasResult());

        waitForTask(m_app->auth().signOut());
        QVERIFY(!state().hasResult());
        QVERIFY(!host().preferences().getString(kTargetKey));

        signIn(kEnPhone);
        QTRY_VERIFY(state().isInitialized());
        QCOMPARE(state().targetLanguageCode(), QStringLiteral("en"));
        QVERIFY(!state().hasResult());
    }

    void thePageTranslatesCountsAndCopies()
    {
        signIn(kRuPhone);
        tool().setTargetLanguage(QStringLiteral("en"));
        QQuickItem* page = host().load(kPage);
        QVERIFY(page);
        QVERIFY(host().show());
        auto* pageState = page->findChild<TranslatePageState*>();
        QVERIFY(pageState);
        QQuickItem* counter = findItem(page, QStringLiteral("counter"));
        QQuickItem* button = findItem(page, QStringLiteral("translateButton"));

        QVERIFY(!button->isEnabled());
        // One character over the limit. The page keeps the whole text and blocks the button
        // instead of cutting the input, so the counter can show the excess.
        pageState->setInputText(QString(501, u'a'));
        QCOMPARE(counter->property("text").toString(), QStringLiteral("501 / 500 characters"));
        QCOMPARE(counter->property("color").value<QColor>(), QColor("#D03050"));
        QVERIFY(!button->isEnabled());

        pageState->setInputText(QStringLiteral("Доброе утро"));
        QVERIFY(button->isEnabled());
        // The delay keeps the request running long enough for the cancel button and the locked
        // language row to be seen.
        fault(1500);
        clickItem(button);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(page, QStringLiteral("cancelButton"))->isVisible(),
                                 10000);
        QVERIFY(!findItem(page, QStringLiteral("languageRow"))->isEnabled());
        QQuickItem* result = findItem(page, QStringLiteral("resultText"));
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->isTranslating(), 10000);
        QCOMPARE(result->property("text").toString(), QStringLiteral("Good morning"));
        QVERIFY(!findItem(page, QStringLiteral("clarificationText"))->isVisible());

        QQuickItem* copy = findItem(page, QStringLiteral("copyButton"));
        // The button is waited for before the click, as a hidden item could not be clicked.
        QTRY_VERIFY(copy->isVisible());
        clickItem(copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Good morning"));
        QVERIFY(pageState->copied());
        QVERIFY(!copy->isVisible());
        // The copied mark goes away by itself and the copy button returns, which the second click
        // below relies on.
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->copied(), 10000);

        clickItem(copy);
        QVERIFY(pageState->copied());
        // Clearing right after a copy must drop the mark at once, without waiting for it to run
        // out, along with the input and the result.
        pageState->clear();
        QVERIFY(!pageState->copied());
        QVERIFY(!state().hasResult());
        QCOMPARE(pageState->inputLength(), 0);
    }

    // "bank" is one of the local server's ambiguous words: asked into Chinese, it asks back.
    void thePageShowsTheQuestionWithTheReadingsBelow()
    {
        signIn(kEnPhone);
        tool().setTargetLanguage(QStringLiteral("zh"));
        QQuickItem* page = host().load(kPage);
        QVERIFY(host().show());
        auto* pageState = page->findChild<TranslatePageState*>();
        pageState->setInputText(QStringLiteral("bank"));
        clickItem(findItem(page, QStringLiteral("translateButton")));
        // The item is there from the start and only hidden, so it can be looked up before the
        // answer arrives.
        QQuickItem* readings = findItem(page, QStringLiteral("clarificationText"));
        QTRY_VERIFY_WITH_TIMEOUT(readings->isVisible(), 10000);
        QCOMPARE(readings->property("text").toString(), QStringLiteral("银行（金融机构）\n河岸"));
        QQuickItem* question = findItem(page, QStringLiteral("resultText"));
        QVERIFY(question->isVisible());
        QCOMPARE(question->property("text").toString(), QStringLiteral("“bank”是指哪个意思？"));
        // A smaller y lies higher on the page, so the question stands above its readings.
        QVERIFY(question->y() < readings->y());
        // Copying is offered for a question too, not only for a translation.
        QTRY_VERIFY(findItem(page, QStringLiteral("copyButton"))->isVisible());
    }
};

// The page and the clipboard need a GUI application, which this macro creates. The .moc include
// follows because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TranslateToolTest)
#include "tst_translate_tool.moc"
