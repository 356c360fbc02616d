#pragma once

#include <QPointer>
#include <QQuickWindow>

#include <memory>

class AppEngine;
class BinaryMessenger;

// The program's main window. When it wakes it creates the engine that runs the application
// logic, shows the engine's views as its content, registers the platform bridges and takes its
// starting size.
class MainWindow final : public QQuickWindow {
    Q_OBJECT

public:
    static constexpr QSize kInitialSize{1280, 800};

    MainWindow();
    ~MainWindow() override;

    // The window set-up; runs once, from the event loop.
    void awake();

    AppEngine* engine() const { return m_engine.get(); }

    // A window the application shows to the user (not a helper surface of a toolkit, nor the
    // tray icon's own window).
    static bool isApplicationWindow(const QWindow* window);

    // The messenger of the engine of the window that woke last; empty before any window woke.
    static QPointer<BinaryMessenger> engineMessenger;

private:
    std::unique_ptr<AppEngine> m_engine;
};
