// The translation display of the chat screen offscreen: a message's text content, the status
// icon and the result bubble in every state of a translation, as the chat page's real components
// show them.

#include "core/l10n/locale_notifier.h"
#include "core/state/provider_container.h"
#include "support/qml_host.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QTest>

#include <memory>

namespace {

// Builds a translation record in the map form that the content's translation property takes.
// Optional parts are left out altogether when not given, so a row of test data states only what
// matters to it.
QVariantMap translation(const QString& status, const QJsonObject& languages = {},
                        const QString& translatedText = {}, const QString& errorKey = {},
                        const QString& detectedLang = {})
{
    QJsonObject json{{"status", status}};
    QJsonObject kept;
    for (auto it = languages.begin(); it != languages.end(); ++it) {
        // Every language is marked as primary. That lets a record with a single language outside
        // the target still offer a primary text to fall back on.
        kept.insert(it.key(), QJsonObject{{"text", it.value()}, {"is_primary", true}});
    }
    json.insert("translations", kept);
    // The test is for null, not for empty: a text that is given but empty still gets its key,
    // while an omitted one gets none. The error key and the detected language are dropped in both
    // cases.
    if (!translatedText.isNull()) {
        json.insert("translatedText", translatedText);
    }
    if (!errorKey.isEmpty()) {
        json.insert("errorKey", errorKey);
    }
    if (!detectedLang.isEmpty()) {
        json.insert("detectedLang", detectedLang);
    }
    return json.toVariantMap();
}

// A missing item and a hidden one both give false, so it does not matter whether a component hides
// a part or never creates it. isVisible() also takes hidden parents into account.
bool shown(QQuickItem* root, const QString& name)
{
    QQuickItem* item = findItem(root, name);
    return item && item->isVisible();
}

// Gives an empty string for a missing or hidden item, so text that is set but not on screen counts
// as no text.
QString shownText(QQuickItem* root, const QString& name)
{
    QQuickItem* item = findItem(root, name);
    return item && item->isVisible() ? item->property("text").toString() : QString();
}

} // namespace

// Each test starts with a new host, loads its scene, and then finds the parts by objectName and
// reads their properties. The data functions pair a translation record and the chat's settings
// with what should be on screen.
class TestChatTranslationDisplay : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QmlHost> m_host;
    // Set anew by each test when it loads its scene. The helpers look items up under it, so a
    // scene has to be loaded before they are called.
    QQuickItem* m_root = nullptr;

    // A message's text content with the own message's icon and result bubble beside it, as the
    // bubble places them, with the chat's settings written in.
    QQuickItem* load(const QString& text, bool isSelf, const QVariantMap& record, bool expanded,
                     bool showOriginal, bool autoTranslate)
    {
        // The icon and the result bubble hold no state of their own here: both are bound to
        // content.display, so the values written below reach them through the bindings. The target
        // language is fixed to "zh" for every case.
        m_root = m_host->loadQml(R"(
            import QtQuick
            import Varmesh.Chat
            Column {
                property alias content: content
                ChatTextContent {
                    id: content
                    objectName: "content"
                    maxWidth: 300
                    translatable: true
                    offersActions: true
                    display.targetLanguage: "zh"
                }
                ChatTranslationStatusIcon {
                    objectName: "ownIcon"
                    visible: content.isSelf && content.display.iconState.length > 0
                    iconState: content.display.iconState
                }
                ChatTranslationResultBubble {
                    objectName: "resultBubble"
                    visible: content.display.resultShown
                    maxWidth: 300
                    lines: content.display.resultLines
                    loading: content.display.resultLoading
                    streamText: content.display.resultStreamText
                }
            })");
        // Lets the caller's QVERIFY report a scene that failed to load, before anything is read
        // from a null root.
        if (!m_root) {
            return nullptr;
        }
        // The root's alias hands out the content item, whose properties are written after the
        // scene is created. The bindings then work out the display again.
        QObject* content = m_root->property("content").value<QObject*>();
        content->setProperty("text", text);
        content->setProperty("isSelf", isSelf);
        content->setProperty("translation", record);
        content->setProperty("comparisonExpanded", expanded);
        // The two chat settings live on the display object, while the message's own data, such as
        // its text and its translation, lives on the content item.
        auto* display = content->property("display").value<QObject*>();
        display->setProperty("showOriginal", showOriginal);
        display->setProperty("autoTranslate", autoTranslate);
        m_host->show();
        return m_root;
    }

    // An icon that is hidden or absent reads as an empty state, the same value the data rows use
    // for "no icon".
    QString iconStateOf(const QString& name)
    {
        QQuickItem* icon = findItem(m_root, name);
        return icon && icon->isVisible() ? icon->property("iconState").toString() : QString();
    }

private Q_SLOTS:
    void init()
    {
        m_host = std::make_unique<QmlHost>(QSize(420, 400));
        // The expected labels, such as "Translate" and "Translating…", are the English ones, so
        // the locale is fixed before a scene is loaded.
        m_host->container().read(localeProvider).setLocale(QLocale(QStringLiteral("en")));
    }

    void cleanup() { m_host.reset(); }

    void receivedMessage_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<bool>("showOriginal");
        QTest::addColumn<bool>("autoTranslate");
        // The columns from here on are expectations; those above are input. "icon" is the state of
        // the visible icon, and "iconBeside" tells whether it stands next to the original text.
        // "translated" and "action" hold the visible texts, empty when nothing shows.
        QTest::addColumn<bool>("original");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("iconBeside");
        QTest::addColumn<bool>("divider");
        QTest::addColumn<QString>("translated");
        QTest::addColumn<QString>("action");

        const QJsonObject zh{{"zh", "你好吗？"}};
        QTest::newRow("nothing yet, asked for by hand")
            << translation("idle") << false << true << false << true << "" << false << true << ""
            << "Translate";
        // With automatic translation on, an idle record offers no action, whereas the row above,
        // by hand, shows "Translate".
        QTest::newRow("nothing yet, translated automatically")
            << translation("idle") << false << true << true << true << "" << false << false << ""
            << "";
        QTest::newRow("requested")
            << translation("loading") << false << true << true << true << "" << false << true << ""
            << "Translating…";
        // Text that has arrived so far is shown while the action still says that the translation
        // is running.
        QTest::newRow("streaming into an expanded place")
            << translation("loading", {}, "你好") << true << true << true << true << "" << false
            << true << "你好"
            << "Translating…";
        // The streamed text stands in for the hidden original, so there is nothing for a divider
        // to separate from it.
        QTest::newRow("streaming with the original hidden")
            << translation("loading", {}, "你好") << true << false << true << false << "" << false
            << false << "你好"
            << "Translating…";
        // The same partial text as above, but a collapsed place keeps it back and shows only the
        // progress label.
        QTest::newRow("streaming into a collapsed place")
            << translation("loading", {}, "你好") << false << true << true << true << "" << false
            << true << ""
            << "Translating…";
        // A pending record looks the same as a requested one: the reader sees "Translating…" in
        // both cases.
        QTest::newRow("waiting for the sender's result")
            << translation("pending") << false << true << true << true << "" << false << true << ""
            << "Translating…";
        // The record carries a key, not a sentence; the label shown is the text for that key. The
        // next row uses another key and expects another label.
        QTest::newRow("failed") << translation("error", {}, {}, "errorRequestFailed") << false
                                << true << true << true << "" << false << true << ""
                                << "Translation failed. Tap to retry";
        QTest::newRow("sender's result never came")
            << translation("error", {}, {}, "errorTranslationResultPending") << false << true
            << true << true << "" << false << true << ""
            << "Sender's translation isn't ready yet. Tap to retry";
        // Automatic translation is off here, yet no "Translate" is offered, unlike for an idle
        // record: skipped means there is nothing to ask for.
        QTest::newRow("needs none") << translation("skipped") << false << true << false << true
                                    << "" << false << false << ""
                                    << "";
        // The original shows although showOriginal is false. While collapsed, the translation is
        // not on screen, so hiding the original too would leave the message without text.
        QTest::newRow("done, collapsed") << translation("done", zh, "你好吗？") << false << false
                                         << true << true << "ready" << true << false << ""
                                         << "";
        // With the original hidden, the icon has no text to stand beside, so it moves to a row of
        // its own: its state is "expanded" while iconBeside is false.
        QTest::newRow("done, expanded, original hidden")
            << translation("done", zh, "你好吗？") << true << false << true << false << "expanded"
            << false << false << "你好吗？"
            << "";
        QTest::newRow("done, expanded, original shown")
            << translation("done", zh, "你好吗？") << true << true << true << true << "expanded"
            << true << true << "你好吗？"
            << "";
        // The target is "zh" but the record holds only "en", so the primary text is shown instead
        // of nothing.
        QTest::newRow("done in another language: the primary text")
            << translation("done", {{"en", "How are you?"}}, "How are you?") << true << true << true
            << true << "expanded" << true << true << "How are you?"
            << "";
        // A finished record that holds no language is handled like one never translated: no icon,
        // and "Translate" is offered again.
        QTest::newRow("done without translations") << translation("done", {}, "") << false << true
                                                   << false << true << "" << false << true << ""
                                                   << "Translate";
    }
    void receivedMessage()
    {
        QFETCH(QVariantMap, record);
        QFETCH(bool, expanded);
        QFETCH(bool, showOriginal);
        QFETCH(bool, autoTranslate);
        QVERIFY(load(QStringLiteral("Как дела?"), false, record, expanded, showOriginal,
                     autoTranslate));

        QTEST(shown(m_root, "originalRow"), "original");
        // The icon shows beside the original text or alone on its row.
        const bool iconShown = shown(m_root, "receivedTranslationIcon") || shown(m_root, "iconRow");
        // The display may hold a state while neither place shows an icon, so the state is read
        // only when one of the two is visible. Otherwise it counts as empty.
        const QString state = iconShown ? findItem(m_root, "content")
                                              ->property("display")
                                              .value<QObject*>()
                                              ->property("iconState")
                                              .toString()
                                        : QString();
        QTEST(state, "icon");
        QTEST(shown(m_root, "receivedTranslationIcon"), "iconBeside");
        QTEST(shown(m_root, "translationDivider"), "divider");
        QTEST(shownText(m_root, "translatedText"), "translated");
        QTEST(shownText(m_root, "translationActionText"), "action");
        // The icon and the bubble beside the content belong to own messages and must stay hidden
        // for a received one, whatever its translation state.
        QVERIFY(!shown(m_root, "ownIcon"));
        QVERIFY(!shown(m_root, "resultBubble"));
    }

    // A translation that is shown and then collapsed leaves no room behind in the bubble.
    void collapsingATranslationGivesItsRoomBack()
    {
        // Starts from a finished but collapsed translation, so the first height measured is the
        // one the bubble has to come back to.
        QVERIFY(load(QStringLiteral("Как дела?"), false,
                     translation("done", QJsonObject{{"zh", "你好吗？"}}, "你好吗？"), false, true,
                     true));
        auto* content = findItem(m_root, "content");
        // The layout may need a few passes of the event loop, so the baseline is taken only once
        // the content has a height.
        QTRY_VERIFY(content->height() > 0);
        const qreal collapsed = content->height();
        content->setProperty("comparisonExpanded", true);
        QTRY_VERIFY(shown(m_root, "translatedText"));
        // The margin of 10 makes sure that the bubble really grew; without it a tiny layout
        // difference would pass, and the return to the old height would prove little. On failure
        // both heights are printed.
        QTRY_VERIFY2(content->height() > collapsed + 10,
                     qPrintable(QStringLiteral("%1 %2").arg(content->height()).arg(collapsed)));

        content->setProperty("comparisonExpanded", false);
        QTRY_VERIFY(!shown(m_root, "translatedText"));
        // Hiding the text is not enough: the height has to return to the baseline, which may take
        // some passes after the text is gone.
        QTRY_COMPARE(content->height(), collapsed);
    }

    void ownMessage_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<bool>("autoTranslate");
        QTest::addColumn<QString>("icon");
        // "result" tells whether the bubble shows. The three columns after it describe the
        // bubble's content and count only in rows where it does.
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("translating");
        QTest::addColumn<QString>("streamed");

        const QJsonObject both{{"ru", "Привет, друг"}, {"en", "Hello, friend"}};
        // An own message has no action label; the "manual" icon offers the translation instead.
        // With automatic translation on, the next row expects no icon.
        QTest::newRow("nothing yet, by hand") << translation("idle") << true << false << "manual"
                                              << false << QStringList() << false << "";
        QTest::newRow("nothing yet, automatically")
            << translation("idle") << true << true << "" << false << QStringList() << false << "";
        // As with received messages, skipped removes the offer even when translation is by hand.
        QTest::newRow("needs none") << translation("skipped") << true << false << "" << false
                                    << QStringList() << false << "";
        QTest::newRow("requested, expanded") << translation("loading") << true << true << "loading"
                                             << true << QStringList() << true << "";
        // The icon shows the progress in both places, but the bubble opens only when expanded, so
        // a collapsed message shows just the icon.
        QTest::newRow("requested, collapsed") << translation("loading") << false << true
                                              << "loading" << false << QStringList() << false << "";
        // Partial text goes to the stream line; the list of finished languages stays empty until
        // the translation is done.
        QTest::newRow("streaming") << translation("loading", {}, "Hello,") << true << true
                                   << "loading" << true << QStringList() << true << "Hello,";
        QTest::newRow("waiting for a retry") << translation("pending") << true << true << "loading"
                                             << true << QStringList() << true << "";
        // A failure shows in the icon alone: the bubble stays closed even though the place is
        // expanded.
        QTest::newRow("failed") << translation("error", {}, {}, "errorRequestFailed") << true
                                << true << "error" << false << QStringList() << false << "";
        QTest::newRow("done, collapsed") << translation("done", both, {}, {}, "zh") << false << true
                                         << "ready" << false << QStringList() << false << "";
        // The detected language "zh" is the source, so its entry is dropped, and two of three
        // languages remain. Each expected line is the upper-case tag, a space and the text.
        QTest::newRow("done, expanded: zh, en, ru order without the source")
            << translation("done",
                           QJsonObject{{"ru", "Привет, друг"},
                                       {"en", "Hello, friend"},
                                       {"zh", "你好，朋友"}},
                           {}, {}, "zh")
            << true << true << "expanded" << true
            << QStringList{"EN Hello, friend", "RU Привет, друг"} << false << "";
        // Once the source language is dropped no line is left, so the message falls back to the
        // idle look: "manual" by hand, and no icon in the automatic case below.
        QTest::newRow("done in the source language only, by hand")
            << translation("done", {{"zh", "你好，朋友"}}, {}, {}, "zh") << true << false
            << "manual" << false << QStringList() << false << "";
        QTest::newRow("done in the source language only, automatically")
            << translation("done", {{"zh", "你好，朋友"}}, {}, {}, "zh") << true << true << ""
            << false << QStringList() << false << "";
    }
    void ownMessage()
    {
        QFETCH(QVariantMap, record);
        QFETCH(bool, expanded);
        QFETCH(bool, autoTranslate);
        QVERIFY(load(QStringLiteral("你好，朋友"), true, record, expanded, true, autoTranslate));

        QTEST(iconStateOf("ownIcon"), "icon");
        QTEST(shown(m_root, "resultBubble"), "result");
        QStringList texts;
        for (QQuickItem* line : findItems(m_root, "resultLine")) {
            // The tag has no lookup by name here; it is taken as the first child of the line.
            // Moving another item in front of it in the component would break this read.
            const QString tag = line->childItems().at(0)->property("text").toString();
            texts.append(tag + u' ' +
                         findItem(line, "resultLineText")->property("text").toString());
        }
        // The content is compared only while the bubble shows; for a hidden one, the check on its
        // visibility above is the whole expectation.
        if (shown(m_root, "resultBubble")) {
            QTEST(texts, "lines");
            QTEST(shown(m_root, "resultTranslating"), "translating");
            QTEST(shownText(m_root, "resultStreamText"), "streamed");
        }
        // The original text stays, and none of a received message's parts shows.
        QVERIFY(shown(m_root, "originalRow"));
        QVERIFY(!shown(m_root, "translationAction"));
        QVERIFY(!shown(m_root, "translationRow"));
    }

    // The spinner and the picture exclude each other: loading has only the spinner, an empty state
    // has neither, and the other states have a picture. "source" is the picture's file name
    // without its ending.
    void statusIcon_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("spinner");
        QTest::addColumn<bool>("icon");
        QTest::addColumn<QString>("source");
        QTest::newRow("loading") << "loading" << true << false << "";
        QTest::newRow("ready") << "ready" << false << true << "translate";
        QTest::newRow("expanded") << "expanded" << false << true << "translate";
        QTest::newRow("error") << "error" << false << true << "error_outline";
        QTest::newRow("manual") << "manual" << false << true << "translate";
        QTest::newRow("none") << "" << false << false << "";
    }
    void statusIcon()
    {
        QFETCH(QString, state);
        // The root counts the taps, and the offset of 20 leaves free space around the icon, so
        // that a click can land beside it. While the state is "loading" the icon is not tappable.
        m_root = m_host->loadQml(R"(
            import QtQuick
            import Varmesh.Chat
            Item {
                property alias icon: icon
                property int taps: 0
                ChatTranslationStatusIcon {
                    id: icon
                    x: 20
                    y: 20
                    tappable: iconState !== "loading"
                    onTapped: parent.taps += 1
                }
            })");
        QVERIFY(m_root);
        auto* icon = m_root->property("icon").value<QQuickItem*>();
        icon->setProperty("iconState", state);
        QVERIFY(m_host->show());
        // An empty state hides the whole component, not just the picture inside it.
        QCOMPARE(icon->isVisible(), !state.isEmpty());
        QTEST(shown(icon, "translationSpinner"), "spinner");
        QTEST(shown(icon, "translationStateIcon"), "icon");
        QFETCH(QString, source);
        // States without a picture have no source to compare. For the others only the end of the
        // URL is checked, so the folder the icons come from does not matter.
        if (!source.isEmpty()) {
            QVERIFY(findItem(icon, "translationStateIcon")
                        ->property("source")
                        .toUrl()
                        .toString()
                        .endsWith(source + u".svg"));
        }
        // A tap 3 beside the icon still counts, except while it loads.
        if (!state.isEmpty()) {
            // The point lies 3 to the left of the icon's edge: with the icon at x 20 and y 20,
            // that is 17, 28 in the root. It is mapped to the scene because the click goes to the
            // window, not to the item.
            const QPointF beside = icon->mapToScene(QPointF(-3, 8));
            QTest::mouseClick(&m_host->window(), Qt::LeftButton, {}, beside.toPoint());
            QTRY_COMPARE(m_root->property("taps").toInt(), state == u"loading" ? 0 : 1);
        }
    }
};

QTEST_MAIN(TestChatTranslationDisplay)
#include "tst_chat_translation_display.moc"
