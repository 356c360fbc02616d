#include "main_window.h"

#include "app_engine.h"
#include "core/platform/binary_messenger.h"
#include "generated_plugins.h"

QPointer<BinaryMessenger> MainWindow::engineMessenger;

MainWindow::MainWindow()
{
    setTitle(QStringLiteral("Varmesh"));
    setColor(Qt::white);
}

MainWindow::~MainWindow() = default;

void MainWindow::awake()
{
    Q_ASSERT(!m_engine);
    m_engine = std::make_unique<AppEngine>();
    engineMessenger = &m_engine->messenger();

    // Installing the content must not move or resize the window.
    const QRect frame = geometry();
    m_engine->attachWindow(this);
    setGeometry(frame);

    RegisterGeneratedPlugins(m_engine->registry(), *this);

    setMinimumSize(kInitialSize);
    resize(kInitialSize);
}

bool MainWindow::isApplicationWindow(const QWindow* window)
{
    // An XEmbed tray icon is a top-level window too, but one that the window manager never
    // handles; it is not a window the user reopens.
    if (window->flags().testFlag(Qt::BypassWindowManagerHint)) {
        return false;
    }
    const Qt::WindowType type = window->type();
    return type == Qt::Window || type == Qt::Dialog;
}
