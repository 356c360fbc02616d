#include "im/im_promise.h"

#include <QCoreApplication>

namespace im::detail {

QObject* deliveryContext()
{
    // One event loop, no threads of our own: only the main thread gets here.
    static QPointer<QObject> context;
    if (context.isNull()) {
        auto* app = QCoreApplication::instance();
        if (app == nullptr) {
            return nullptr;
        }
        context = new QObject(app);
    }
    return context.data();
}

} // namespace im::detail
