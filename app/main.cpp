#include "main.h"

#include "app_engine.h"

#include <QUrl>

void runVarmeshApp(AppEngine& engine)
{
    engine.showRootView(QUrl(QStringLiteral("qrc:/Varmesh/App/VarmeshApp.qml")));
}
