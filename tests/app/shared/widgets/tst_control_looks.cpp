// What the program's menus, switches and composer tools must show, read from the window's own
// picture. ctest runs this once drawn by Qt Quick's software renderer (tst_control_looks) and once
// through OpenGL (tst_control_looks_opengl, on a virtual X display): the program uses either,
// depending on the display, and both must draw the same things.

#include "support/qml_host.h"

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QSGRendererInterface>
#include <QTest>

namespace {

// Dark, so that a card, a knob or a spilled highlight stands out from it.
const QByteArray kPageColour = "#1E3A8A";

// Puts the body inside a Rectangle in the page colour, after the three imports common to the
// tests. The imports argument must be complete import lines, because it is pasted in as it stands.
QByteArray page(const QByteArray& imports, const QByteArray& body)
{
    return "import QtQuick\nimport QtQuick.Controls.Material\nimport Varmesh.Theme\n" + imports +
           "\nRectangle { color: \"" + kPageColour + "\"\n" + body + "\n}\n";
}

// Uses a scene position directly as a pixel position, rounded to the nearest pixel, so it relies
// on one window unit being one pixel of the picture.
QColor pixelAt(const QImage& image, QPointF point)
{
    return image.pixelColor(point.toPoint());
}

// Compares each channel by itself and ignores alpha. With the default tolerance a wanted red of 30
// accepts 18 to 42, which leaves room for small differences between the renderers.
bool sameColour(const QColor& seen, const QColor& wanted, int tolerance = 12)
{
    return qAbs(seen.red() - wanted.red()) <= tolerance &&
           qAbs(seen.green() - wanted.green()) <= tolerance &&
           qAbs(seen.blue() - wanted.blue()) <= tolerance;
}

// Includes alpha, which sameColour() does not compare, so a failure message also reveals a
// transparent colour.
QString describe(const QColor& colour)
{
    return colour.name(QColor::HexArgb);
}

// Null if the object has no background property or it holds no item; callers check for that.
QQuickItem* backgroundOf(QObject* control)
{
    return control->property("background").value<QQuickItem*>();
}

// Lets the window draw a few frames, so that what an animation leaves is what is drawn.
void settleFrames(QQuickWindow& window)
{
    // Five rounds of 40 ms, so at least 200 ms. update() asks for a new frame each time, even if
    // nothing in the scene has changed.
    for (int frame = 0; frame < 5; ++frame) {
        window.update();
        QTest::qWait(40);
    }
}

} // namespace

class TestControlLooks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void menuCardUnderItsEntries_data();
    void menuCardUnderItsEntries();
    void switchShowsItsKnob_data();
    void switchShowsItsKnob();
    void composerToolHidesItsTipWhileItsPanelIsOpen_data();
    void composerToolHidesItsTipWhileItsPanelIsOpen();
};

void TestControlLooks::initTestCase()
{
    // The run must draw with the renderer it stands for, or its passes say nothing.
    QmlHost host;
    // The content does not matter; a window merely has to be shown so that its renderer can be
    // asked about.
    QVERIFY(host.loadQml("import QtQuick\nItem {}"));
    QVERIFY(host.show());
    const QSGRendererInterface* renderer = host.window().rendererInterface();
    QVERIFY(renderer);
    // Only the value "opengl" asks for OpenGL. If the variable is unset or holds something else,
    // software drawing is expected.
    const QSGRendererInterface::GraphicsApi expected =
        qgetenv("VARMESH_EXPECTED_GRAPHICS_API") == "opengl" ? QSGRendererInterface::OpenGL
                                                             : QSGRendererInterface::Software;
    QCOMPARE(renderer->graphicsApi(), expected);
}

// Each row gives the page's source, the object name of the control to click and the object name of
// the popup that must then open.
void TestControlLooks::menuCardUnderItsEntries_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("menu");

    // Both object names are looked up inside the component here, while the rows below assign
    // theirs in the source.
    QTest::newRow("messages plus menu")
        << page("import Varmesh.Messages",
                "MessagesPlusMenuButton { x: 300; y: 20; pendingCount: 2; pendingBadge: \"2\" }")
        << QStringLiteral("plusButton") << QStringLiteral("plusMenu");
    QTest::newRow("shared menu")
        << page("import Varmesh.Widgets",
                "AppButton { objectName: \"opener\"; x: 40; y: 20; label: \"Open\"\n"
                "    pressAction: () => menu.open() }\n"
                "AppMenu { id: menu; objectName: \"menu\"; y: 80; x: 40\n"
                "    AppMenuItem { text: \"Copy\" }\n"
                "    AppMenuItem { text: \"Paste\" } }")
        << QStringLiteral("opener") << QStringLiteral("menu");
    // No entry is current, so none should be highlighted for that reason. The list is the combo
    // box's own popup and gets its name through the grouped property.
    QTest::newRow("shared combo box's list")
        << page("import Varmesh.Widgets",
                "AppComboBox { objectName: \"opener\"; x: 40; y: 20; width: 200\n"
                "    model: [\"+86\", \"+7\", \"+1\"]; currentIndex: -1\n"
                "    popup.objectName: \"menu\" }")
        << QStringLiteral("opener") << QStringLiteral("menu");
}

void TestControlLooks::menuCardUnderItsEntries()
{
    QFETCH(QByteArray, source);
    QFETCH(QString, opener);
    QFETCH(QString, menu);

    QmlHost host(QSize(560, 480));
    QQuickItem* root = host.loadQml(source);
    QVERIFY(root);
    QVERIFY(host.show());
    QQuickItem* button = findItem(root, opener);
    QVERIFY(button);
    clickItem(button);

    // A popup is a QObject but not an item, so it is looked up among the object children and not
    // in the item tree.
    auto* popup = root->findChild<QObject*>(menu);
    QVERIFY(popup);
    // All three must be reached before the picture is taken: a card still fading in would mix with
    // the page colour, and one still growing would not yet fill its final rectangle.
    QTRY_VERIFY(popup->property("opened").toBool());
    QTRY_COMPARE(popup->property("opacity").toReal(), 1.0);
    QTRY_COMPARE(popup->property("scale").toReal(), 1.0);
    // Off the entries, so that none is lit.
    QTest::mouseMove(&host.window(), QPoint(1, host.window().height() - 1));
    settleFrames(host.window());

    QQuickItem* card = backgroundOf(popup);
    QVERIFY(card);
    // The expected colour is read from the card itself, so a change of theme does not break the
    // test, while a card that is not drawn still does.
    const QColor cardColour = card->property("color").value<QColor>();
    QVERIFY(cardColour.isValid());
    // In scene coordinates, to match the picture, which shows the whole window.
    const QRectF cardRect = card->mapRectToScene(card->boundingRect());
    // One picture serves all three points. Each lies 4 units inside an edge, at the middle of that
    // edge, so rounded corners do not matter.
    const QImage shot = host.window().grabWindow();
    // Above the first entry, below the last, and at the entries' left edge: the card, not the page.
    for (const QPointF point : {QPointF(cardRect.center().x(), cardRect.top() + 4),
                                QPointF(cardRect.center().x(), cardRect.bottom() - 4),
                                QPointF(cardRect.left() + 4, cardRect.center().y())}) {
        const QColor seen = pixelAt(shot, point);
        // The message names the point and both colours, because a bare failure would not show
        // which of the three points went wrong.
        QVERIFY2(sameColour(seen, cardColour),
                 qPrintable(QStringLiteral("at %1,%2: %3, the card is %4")
                                .arg(point.x())
                                .arg(point.y())
                                .arg(describe(seen), describe(cardColour))));
    }
}

void TestControlLooks::switchShowsItsKnob_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("switchName");

    // Both states are tried, because the knob rests at a different end of the track in each: three
    // controls in two states make six rows.
    for (const bool on : {false, true}) {
        // The state as QML text, pasted into the source as the value of the property.
        const QByteArray state = on ? "true" : "false";
        const char* suffix = on ? ", on" : ", off";
        QTest::newRow(QByteArray("chat info's setting").append(suffix))
            << page("import Varmesh.ChatInfo",
                    "InfoSettingsTile { y: 40; width: 400; title: \"Mute\"; switchOn: " + state +
                        " }")
            << QStringLiteral("tileSwitch");
        QTest::newRow(QByteArray("translation setting").append(suffix))
            << page("import Varmesh.Chat",
                    "ChatSettingsSwitchRow { y: 40; width: 400; label: \"Auto\"; checked: " +
                        state + " }")
            << QStringLiteral("settingSwitch");
        QTest::newRow(QByteArray("shared switch").append(suffix))
            << page("import Varmesh.Widgets",
                    "AppSwitch { objectName: \"switch\"; x: 40; y: 40; checked: " + state + " }")
            << QStringLiteral("switch");
    }
}

void TestControlLooks::switchShowsItsKnob()
{
    QFETCH(QByteArray, source);
    QFETCH(QString, switchName);

    QmlHost host(QSize(480, 200));
    QQuickItem* root = host.loadQml(source);
    QVERIFY(root);
    QVERIFY(host.show());
    QQuickItem* control = findItem(root, switchName);
    QVERIFY(control);
    // The knob is reached in two steps, from the control to its indicator and from there to the
    // indicator's handle. A style without either one fails here and not with a null pointer later.
    auto* indicator = control->property("indicator").value<QQuickItem*>();
    QVERIFY(indicator);
    auto* knob = indicator->property("handle").value<QQuickItem*>();
    QVERIFY(knob);
    // The knob has reached its end of the track.
    settleFrames(host.window());
    // Together with the frames above this is at least 600 ms, so the position read below is the
    // final one.
    QTest::qWait(400);

    // Read only now, because the colour may depend on the state and may be animated as well.
    const QColor knobColour = knob->property("color").value<QColor>();
    // The middle of the knob where it now stands. If the track were drawn over it, this pixel
    // would show the track's colour instead.
    const QPointF centre = knob->mapToScene(QPointF(knob->width() / 2, knob->height() / 2));
    const QColor seen = pixelAt(host.window().grabWindow(), centre);
    QVERIFY2(sameColour(seen, knobColour),
             qPrintable(QStringLiteral("the knob's centre shows %1, the knob is %2")
                            .arg(describe(seen), describe(knobColour))));
}

// The two columns are opposites: the tip may show only while the panel is closed.
void TestControlLooks::composerToolHidesItsTipWhileItsPanelIsOpen_data()
{
    QTest::addColumn<bool>("panelOpen");
    QTest::addColumn<bool>("tipShown");

    QTest::newRow("panel closed") << false << true;
    QTest::newRow("panel open") << true << false;
}

void TestControlLooks::composerToolHidesItsTipWhileItsPanelIsOpen()
{
    QFETCH(bool, panelOpen);
    QFETCH(bool, tipShown);

    QmlHost host(QSize(400, 300));
    // An open panel is represented by the button's highlighted property; no real panel is created.
    // The added tipShown property makes the visibility of the attached tooltip readable from C++.
    QQuickItem* root = host.loadQml(page(
        "import Varmesh.ChatComposer",
        "ComposerToolButton { id: tool; objectName: \"tool\"; x: 180; y: 200; label: \"Emoji\"\n"
        "    highlighted: " +
            QByteArray(panelOpen ? "true" : "false") +
            "\n    property bool tipShown: ToolTip.toolTip.visible }"));
    QVERIFY(root);
    QVERIFY(host.show());
    QQuickItem* tool = findItem(root, QStringLiteral("tool"));
    QVERIFY(tool);
    // Starts in the corner, so that the next move really enters the button and triggers hovering.
    QTest::mouseMove(&host.window(), QPoint(1, 1));
    QTest::mouseMove(&host.window(),
                     tool->mapToScene(QPointF(tool->width() / 2, tool->height() / 2)).toPoint());
    // Required in both rows: without it the "panel open" row would pass merely because the pointer
    // never reached the button.
    QTRY_VERIFY(tool->property("hovered").toBool());
    // Past the tip's delay.
    QTest::qWait(900);
    // Compared once after the full wait and not polled: a polled check for a hidden tip would
    // succeed at once, before the tip had a chance to appear.
    QCOMPARE(tool->property("tipShown").toBool(), tipShown);
}

QTEST_MAIN(TestControlLooks)
#include "tst_control_looks.moc"
