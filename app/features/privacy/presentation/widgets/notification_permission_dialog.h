#pragma once

#include <QCoroTask>
#include <QUrl>

class QQuickItem;

// The notification-permission prompt (NotificationPermissionDialog.qml) as a modal dialog.
class NotificationPermissionDialog final {
public:
    static inline const QUrl kComponent{
        QStringLiteral("qrc:/Varmesh/Privacy/NotificationPermissionDialog.qml")};

    NotificationPermissionDialog() = delete;

    // True for Allow; false for Not Now, for a dialog closed without an answer and when no
    // dialog could be shown over `context`.
    static QCoro::Task<bool> show(QQuickItem* context);
};
