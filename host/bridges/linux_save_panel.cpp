/*
 * Asks where to save a file and returns the chosen path, writing nothing itself. The dialog starts
 * in the download folder, or in home when the system names none, with the suggested name filled
 * in; acceptedFilesOf() then owns it, and a cancel becomes nullopt.
 */
#include "bridges/linux_save_panel.h"

#include "bridges/file_dialog_answer.h"
#include "core/platform/plugin_registry.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

QCoro::Task<std::optional<QString>> LinuxSavePanel::chooseSavePath(QString title,
                                                                   QString suggestedName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty()) {
        folder = QDir::homePath();
    }
    auto* dialog = new QFileDialog(nullptr, title, QDir(folder).filePath(suggestedName));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the user enter a name that does not exist yet.
    dialog->setFileMode(QFileDialog::AnyFile);
    const QStringList chosen = co_await acceptedFilesOf(dialog);
    if (chosen.isEmpty()) {
        co_return std::nullopt;
    }
    co_return chosen.constFirst();
}

void registerSavePanelBridge(PluginRegistrar& registrar)
{
    registrar.publish<SavePanel>(std::make_unique<LinuxSavePanel>());
}
