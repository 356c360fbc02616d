#include "app_engine.h"
#include "main.h"

#include <QApplication>
#include <QQuickWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    AppEngine engine;
    QQuickWindow window;
    engine.attachWindow(&window);
    window.setMinimumSize(QSize(1280, 800));
    window.resize(1280, 800);
    runVarmeshApp(engine);
    window.show();
    return app.exec();
}
