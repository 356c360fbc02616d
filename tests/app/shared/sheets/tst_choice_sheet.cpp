/*
 * Opens the choice sheet from a small QML page in a real window, taps on it and checks what the
 * page was told. showSheet() builds engine, window and page in that order, opens the sheet and
 * waits until it is open; the other helpers rely on this having been done. The page records each
 * choice in its own properties, which the tests read back through m_host. cleanup() takes
 * everything down in reverse order, so that each test starts with a new engine.
 */
#include "app_engine.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"
#include "support/temp_preference_store.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// The choice sheet, shown offscreen over a window with the interface languages as its choices.
class ChoiceSheetTest : public QObject {
    Q_OBJECT

private:
    // Declared before the engine, whose container holds a pointer to this store, so the store
    // outlives it.
    TempPreferenceStore m_preferences;
    std::unique_ptr<AppEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QObject> m_host;

    // A page that opens the sheet with the three interface languages and records the choice and
    // whether the sheet was still open when it came.
    void showSheet(const QString& currentValue)
    {
        m_engine = std::make_unique<AppEngine>();
        // Done before the page is created, so that whatever reads the preferences for it finds the
        // temporary store.
        m_engine->container().overrideWithValue(
            preferenceStoreProvider, static_cast<PreferenceStore*>(&m_preferences.store()));
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(400, 560);
        QQmlComponent component(&m_engine->qmlEngine());
        // The callback notes whether the sheet is open before it extends chosen, so once a test
        // sees a choice, openWhenChosen already belongs to it. chosen is a list and not a single
        // value, so a choice reported twice would show.
        component.setData(
            "import QtQuick\n"
            "import Varmesh.Sheets\n"
            "Item {\n"
            "    id: host\n"
            "    anchors.fill: parent\n"
            "    property string current\n"
            "    property var sheet: null\n"
            "    property var chosen: []\n"
            "    property bool openWhenChosen: false\n"
            "    function open() {\n"
            "        sheet = ChoiceSheet.show(host, value => {\n"
            "            openWhenChosen = sheet.opened\n"
            "            chosen = chosen.concat([value])\n"
            "        }, [{value: 'zh', label: '中文'}, {value: 'en', label: 'English'},\n"
            "            {value: 'ru', label: 'Русский'}], current,\n"
            "           'Interface language')\n"
            "    }\n"
            "}\n",
            QUrl(QStringLiteral("qrc:/test/SheetHost.qml")));
        m_host.reset(component.create());
        QVERIFY2(m_host, qPrintable(component.errorString()));
        // Sets only the visual parent, without which the page would not be drawn; m_host still
        // owns the object.
        qobject_cast<QQuickItem*>(m_host.get())->setParentItem(m_window->contentItem());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Has to be set before open(), which passes the current value on when it creates the
        // sheet.
        m_host->setProperty("current", currentValue);
        QMetaObject::invokeMethod(m_host.get(), "open");
        QVERIFY(
            QTest::qWaitFor([this] { return sheet() && sheet()->property("opened").toBool(); }));
    }

    // Read from the page each time and not kept, because the sheet may be gone once it has closed;
    // the result is then null.
    QObject* sheet() { return m_host->property("sheet").value<QObject*>(); }

    // The sheet lives in the window's overlay, outside the item that opened it.
    QQuickItem* row(const QString& value)
    {
        // Climbs from the content item to the topmost ancestor, so that the search below also
        // covers the overlay beside it.
        QQuickItem* top = m_window->contentItem();
        while (top->parentItem()) {
            top = top->parentItem();
        }
        return findItem(top, QStringLiteral("option_") + value);
    }

    // Searches depth first through the visual children, not the QObject children, and returns the
    // first match, or null if there is none.
    static QQuickItem* findItem(QQuickItem* item, const QString& name)
    {
        if (item->objectName() == name) {
            return item;
        }
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = findItem(child, name)) {
                return found;
            }
        }
        return nullptr;
    }

    void tap(QQuickItem* item)
    {
        // Scene coordinates, because the click is sent to the window and not to the item.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    QVariantList chosen() { return m_host->property("chosen").toList(); }

private Q_SLOTS:
    void cleanup()
    {
        // The page was created by the engine and sits in the window, so it goes first and the
        // engine last.
        m_host.reset();
        m_window.reset();
        m_engine.reset();
    }

    void marksTheCurrentValueAndHandsBackTheChoiceAfterClosing()
    {
        showSheet(QStringLiteral("en"));
        // Checked first, because the lines below use these pointers without looking.
        QVERIFY(row("zh") && row("en") && row("ru"));
        QVERIFY(!row("zh")->property("marked").toBool());
        QVERIFY(row("en")->property("marked").toBool());
        // The rows appear in the order of the list that was passed in, so zh stands above en.
        QVERIFY(row("zh")->mapToScene({0, 0}).y() < row("en")->mapToScene({0, 0}).y());

        tap(row("ru"));
        // Waited for, because the choice is not handed over during the tap but once the sheet has
        // closed.
        QVERIFY(QTest::qWaitFor([this] { return chosen().size() == 1; }));
        QCOMPARE(chosen().first().toString(), QStringLiteral("ru"));
        // False was recorded inside the callback, which shows that the closing came before the
        // choice.
        QVERIFY(!m_host->property("openWhenChosen").toBool());
    }

    void noMatchingValueMarksNothingAndOutsideTapsChooseNothing()
    {
        // Differs from the value "en" only in case, so this also shows that values are matched
        // exactly.
        showSheet(QStringLiteral("EN"));
        for (const char* value : {"zh", "en", "ru"}) {
            QVERIFY(!row(value)->property("marked").toBool());
        }
        // Near the top of the 560 high window, away from the sheet's rows.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(200, 10));
        // Either state counts as closed: the sheet may still exist or may already be destroyed.
        QVERIFY(
            QTest::qWaitFor([this] { return !sheet() || !sheet()->property("opened").toBool(); }));
        // A choice arrives only after closing, so a wrong one could still be on its way; the wait
        // gives it time to show up.
        QTest::qWait(100);
        QVERIFY(chosen().isEmpty());
    }
};

QTEST_MAIN(ChoiceSheetTest)
#include "tst_choice_sheet.moc"
