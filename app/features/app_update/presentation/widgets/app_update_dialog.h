#pragma once

#include "features/app_update/models/app_update_check.h"

#include <QCoroTask>
#include <QUrl>

class ProviderContainer;
class QQuickItem;

// The update dialog (AppUpdateDialog.qml) for one check, as a modal dialog.
class AppUpdateDialog final {
public:
    static inline const QUrl kComponent{
        QStringLiteral("qrc:/Varmesh/AppUpdate/AppUpdateDialog.qml")};

    AppUpdateDialog() = delete;

    // Completes when the dialog has closed (at once when it cannot be shown over `context`).
    static QCoro::Task<void> show(QQuickItem* context, AppUpdateCheck check,
                                  ProviderContainer& container);
};
