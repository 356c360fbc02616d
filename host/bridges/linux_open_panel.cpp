/*
 * Lets the user pick files in a Qt dialog and returns each path with its name and size. A
 * non-empty imageTypesName switches the panel to images: it labels the name filter and moves the
 * starting folder to the pictures folder. acceptedFilesOf() takes over the dialog, and its empty
 * list on cancel becomes an empty result.
 */
#include "bridges/linux_open_panel.h"

#include "bridges/file_dialog_answer.h"
#include "core/platform/plugin_registry.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

QCoro::Task<QList<OpenPanelFile>> LinuxOpenPanel::chooseFiles(QString title, QString imageTypesName,
                                                              bool multiple)
{
    const bool imagesOnly = !imageTypesName.isEmpty();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The pictures folder can be named by the system without existing on disk, so both are checked
    // before home is used instead.
    if (!imagesOnly || folder.isEmpty() || !QDir(folder).exists()) {
        folder = QDir::homePath();
    }
    auto* dialog = new QFileDialog(nullptr, title, folder);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (imagesOnly) {
        dialog->setNameFilter(imageTypesName +
                              QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.webp *.bmp *.heic)"));
    }
    const QStringList chosen = co_await acceptedFilesOf(dialog);
    QList<OpenPanelFile> files;
    for (const QString& path : chosen) {
        const QFileInfo info(path);
        files.append({path, info.fileName(), info.size()});
    }
    co_return files;
}

void registerOpenPanelBridge(PluginRegistrar& registrar)
{
    registrar.publish<OpenPanel>(std::make_unique<LinuxOpenPanel>());
}
