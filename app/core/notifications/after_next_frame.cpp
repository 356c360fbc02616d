#include "core/notifications/after_next_frame.h"

#include "core/router/root_navigator.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <memory>

void afterNextFrame(std::function<void()> action)
{
    QQuickItem* context = RootNavigator::instance().currentContext();
    QQuickWindow* window = context ? context->window() : nullptr;
    if (!window || !window->isExposed()) {
        QTimer::singleShot(0, std::move(action));
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window,
                                   [connection, action = std::move(action)] {
                                       QObject::disconnect(*connection);
                                       action();
                                   });
    window->requestUpdate();
}
