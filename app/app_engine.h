#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QUrl>

#include <memory>

class BinaryMessenger;
class PluginRegistry;
class ProviderContainer;
class QQmlEngine;
class QQuickItem;

// Runs the application logic for the host: the QML engine, the state container, the messenger
// shared with the host and the registry of platform bridges. The host creates one per main
// window, registers its bridges and then calls the application entry.
class AppEngine final : public QObject {
    Q_OBJECT

public:
    explicit AppEngine(QObject* parent = nullptr);
    ~AppEngine() override;

    QQmlEngine& qmlEngine() const { return *m_qmlEngine; }
    ProviderContainer& container() const { return *m_container; }
    BinaryMessenger& messenger() const { return *m_messenger; }
    PluginRegistry& registry() const { return *m_registry; }

    // The window the engine's views are shown in; the engine's root item fills it.
    void attachWindow(QQuickWindow* window);
    QQuickWindow* window() const { return m_window; }

    // Replaces what the window shows with the QML component at `url`. Returns false (and logs
    // the QML errors) when it cannot be created.
    bool showRootView(const QUrl& url);

    // The engine that created a QML object, for C++ types instantiated from QML.
    static AppEngine* of(const QObject* qmlObject);
    // The engine that runs `engine`, for QML singletons created by it.
    static AppEngine* of(const QQmlEngine* engine);

private:
    std::unique_ptr<QQmlEngine> m_qmlEngine;
    ProviderContainer* m_container;
    BinaryMessenger* m_messenger;
    PluginRegistry* m_registry;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_rootItem;
};
