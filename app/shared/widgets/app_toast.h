#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The transient message bubble. At most one toast is on screen in the whole process: a new one
// replaces the current one at once. A toast stays 1500 ms (an error 2500 ms), then fades out.
// It sits centred over the area of the nearest navigator (a StackView) above the context, or
// over the popups' overlay when the context is inside a dialog, else over the whole window.
class AppToast final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum ToastType { Success, Error, Info };
    Q_ENUM(ToastType)

    static constexpr int kShowMs = 1500;
    static constexpr int kErrorShowMs = 2500;
    static constexpr int kFadeInMs = 180;
    static constexpr int kFadeOutMs = 220;

    static AppToast& instance();
    // QML shares the process-wide instance.
    static AppToast* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // Each shows `message` near `context`; a context outside any window shows nothing.
    Q_INVOKABLE void success(QQuickItem* context, const QString& message);
    Q_INVOKABLE void error(QQuickItem* context, const QString& message);
    Q_INVOKABLE void info(QQuickItem* context, const QString& message);

    // The view of the toast on screen, or nullptr.
    QQuickItem* currentView() const { return m_view; }
    // The time the current toast was given before it fades out; 0 without a toast.
    int currentDurationMs() const;

private Q_SLOTS:
    void onViewFadedOut();

private:
    AppToast() = default;

    void show(QQuickItem* context, ToastType type, const QString& message);
    void removeCurrent();
    void onHideTimeout();

    QPointer<QQuickItem> m_view;
    QPointer<QTimer> m_hideTimer;
};
