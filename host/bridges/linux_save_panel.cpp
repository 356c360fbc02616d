#include "bridges/linux_save_panel.h"

#include "core/platform/plugin_registry.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

QCoro::Task<std::optional<QString>> LinuxSavePanel::chooseSavePath(QString title,
                                                                   QString suggestedName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty()) {
        folder = QDir::homePath();
    }
    // Opened without a nested event loop, so the program goes on while the panel is up.
    QPointer dialog = new QFileDialog(nullptr, title, QDir(folder).filePath(suggestedName));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->open();
    const std::optional<int> result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog || !result || *result != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        co_return std::nullopt;
    }
    co_return dialog->selectedFiles().constFirst();
}

void registerSavePanelBridge(PluginRegistrar& registrar)
{
    registrar.publish<SavePanel>(std::make_unique<LinuxSavePanel>());
}
