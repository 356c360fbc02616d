/*
 * Checks the choice between the software and the OpenGL scene graph in two parts. The table turns
 * each row into a DisplayFacts value and compares what chooseSceneGraph makes of it, so the rules
 * are tried without a display of the kind the row describes. The last test goes the other way: it
 * runs readDisplayFacts against a real X server and asks only that an extension list came back.
 * The program starts without a GUI application, so no platform plugin has to load.
 */
#include "scene_graph_choice.h"

#include <QTest>

// Lets SceneGraph values be stored in a test data column and fetched back as the expected result.
Q_DECLARE_METATYPE(SceneGraph)

class SceneGraphChoiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void choice_data()
    {
        QTest::addColumn<QByteArray>("quickBackend");
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<bool>("waylandSession");
        QTest::addColumn<bool>("xReached");
        QTest::addColumn<QList<QByteArray>>("extensions");
        QTest::addColumn<SceneGraph>("expected");

        // An empty list means two different things in the rows: with xReached true, a server that
        // answered and named no extension; with xReached false, no answer at all. The first leads
        // to Software, the second to OpenGl.
        const QList<QByteArray> none;
        QTest::newRow("X server without direct rendering (Xvfb, VNC)")
            << QByteArray() << QByteArray() << false << true
            << QList<QByteArray>{"GLX", "MIT-SHM", "RANDR"} << SceneGraph::Software;
        QTest::newRow("the same, platform named")
            << QByteArray() << QByteArray("xcb") << false << true << none << SceneGraph::Software;
        QTest::newRow("Mesa driver (DRI3)")
            << QByteArray() << QByteArray() << false << true << QList<QByteArray>{"GLX", "DRI3"}
            << SceneGraph::OpenGl;
        QTest::newRow("older Mesa driver (DRI2)")
            << QByteArray() << QByteArray() << false << true << QList<QByteArray>{"DRI2"}
            << SceneGraph::OpenGl;
        QTest::newRow("NVIDIA's driver") << QByteArray() << QByteArray() << false << true
                                         << QList<QByteArray>{"NV-GLX"} << SceneGraph::OpenGl;
        QTest::newRow("no X display reached")
            << QByteArray() << QByteArray() << false << false << none << SceneGraph::OpenGl;
        QTest::newRow("Wayland session")
            << QByteArray() << QByteArray() << true << false << none << SceneGraph::OpenGl;
        // Same session as the row above, but the platform named is xcb, so the X server's missing
        // extensions count again and the result turns to Software.
        QTest::newRow("Wayland session, X asked for")
            << QByteArray() << QByteArray("xcb") << true << true << none << SceneGraph::Software;
        QTest::newRow("another platform") << QByteArray() << QByteArray("offscreen") << false
                                          << true << none << SceneGraph::OpenGl;
        QTest::newRow("user asks for software") << QByteArray("software") << QByteArray() << false
                                                << false << none << SceneGraph::Software;
        // Without "rhi" these facts would match an X server lacking direct rendering and give
        // Software; the user's word outweighs that.
        QTest::newRow("user asks for the default")
            << QByteArray("rhi") << QByteArray() << false << true << none << SceneGraph::OpenGl;
    }

    void choice()
    {
        QFETCH(QByteArray, quickBackend);
        QFETCH(QByteArray, platform);
        QFETCH(bool, waylandSession);
        QFETCH(bool, xReached);
        QFETCH(QList<QByteArray>, extensions);
        QFETCH(SceneGraph, expected);

        DisplayFacts facts;
        facts.quickBackend = quickBackend;
        facts.platform = platform;
        facts.waylandSession = waylandSession;
        // Left unset when no server was reached, which keeps "no answer" apart from an empty set.
        if (xReached) {
            facts.x11Extensions = QSet<QByteArray>(extensions.begin(), extensions.end());
        }
        QCOMPARE(chooseSceneGraph(facts), expected);
    }

    // The real query against the display the tests have, when they have one.
    void aReachedServerTellsItsExtensions()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            QSKIP("no X display");
        }
        // Both variables are changed for the whole process. The table rows are not affected, since
        // they carry their own backend and platform values.
        qunsetenv("QT_QUICK_BACKEND");
        qputenv("QT_QPA_PLATFORM", "xcb");
        const DisplayFacts facts = readDisplayFacts();
        QVERIFY(facts.x11Extensions.has_value());
    }
};

QTEST_GUILESS_MAIN(SceneGraphChoiceTest)
#include "tst_scene_graph_choice.moc"
