// The floor of bench_startup: an empty Qt Quick Controls window in the Material style, the size
// of the program's compact window, drawn with the renderer the program chooses on the same display
// (QT_QUICK_BACKEND overrides it there as it does for the program). It says "bench: first-frame
// cpu-ms=<n>" when its first frame is shown, with the CPU time the process has used until then.

#include "scene_graph_choice.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cstdio>
#include <ctime>

int main(int argc, char* argv[])
{
    QQuickWindow::setGraphicsApi(chooseSceneGraph(readDisplayFacts()) == SceneGraph::Software
                                     ? QSGRendererInterface::Software
                                     : QSGRendererInterface::OpenGL);
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick.Controls.Material\n"
                    "ApplicationWindow { visible: true; width: 400; height: 560 }");
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window) {
        return 1;
    }
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        []() {
            timespec cpu{};
            ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
            std::printf("bench: first-frame cpu-ms=%lld\n",
                        static_cast<long long>(cpu.tv_sec) * 1000 + cpu.tv_nsec / 1000000);
            std::fflush(stdout);
        },
        Qt::SingleShotConnection);
    return QGuiApplication::exec();
}
