#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class ProviderContainer;
class QJSEngine;
class QQmlEngine;

// The automatic update prompt: an automatic check and, when it finds an update, the update
// dialog over the root navigator. At most one prompt runs at a time in the process.
class AppUpdatePrompt final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static AppUpdatePrompt* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // Completes when the dialog has closed, or at once when there is nothing to show. A
    // failure clears the running flag and is passed on.
    static QCoro::Task<void> maybeShow(ProviderContainer& container);

    static bool isRunning();

    // For QML; not waited for, a failure is logged.
    Q_INVOKABLE void maybeShow();

private:
    AppUpdatePrompt(ProviderContainer& container, QObject* parent);

    ProviderContainer& m_container;
};
