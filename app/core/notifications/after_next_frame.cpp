#include "core/notifications/after_next_frame.h"

#include "core/router/root_navigator.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <memory>
#include <utility>

void afterNextFrame(std::function<void()> action)
{
    QQuickItem* context = RootNavigator::instance().currentContext();
    QQuickWindow* window = context ? context->window() : nullptr;
    if (!window || !window->isExposed()) {
        QTimer::singleShot(0, std::move(action));
        return;
    }
    // The threaded render loop announces each swap from its own thread, so each reaches this
    // thread as a queued call, and several may be queued before the first one runs: disconnecting
    // stops no call that is queued already. The first call takes the action; the others find none.
    auto pending = std::make_shared<std::function<void()>>(std::move(action));
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [connection, pending] {
            QObject::disconnect(*connection);
            if (!*pending) {
                return;
            }
            const std::function<void()> run = std::exchange(*pending, nullptr);
            run();
        });
    window->update();
}
