#pragma once

#include <QCoroTask>

#include <functional>

class QQuickItem;

// The notification-permission prompt, for the pages of other areas: its dialog is this area's
// presentation, which the composition hands in.
using NotificationPermissionDialogShow = std::function<QCoro::Task<bool>(QQuickItem* context)>;

bool installNotificationPermissionDialog(NotificationPermissionDialogShow show);

// True for Allow; false for Not Now, for a dialog closed without an answer, when no dialog could
// be shown over `context` and when none was handed in.
QCoro::Task<bool> askNotificationPermission(QQuickItem* context);
