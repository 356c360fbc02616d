#include "bridges/linux_open_panel.h"

#include "core/platform/plugin_registry.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

QCoro::Task<QList<OpenPanelFile>> LinuxOpenPanel::chooseFiles(QString title, bool imagesOnly,
                                                              bool multiple)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!imagesOnly || folder.isEmpty() || !QDir(folder).exists()) {
        folder = QDir::homePath();
    }
    // Opened without a nested event loop, so the program goes on while the panel is up.
    QPointer dialog = new QFileDialog(nullptr, title, folder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (imagesOnly) {
        dialog->setNameFilter(
            QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp *.heic)"));
    }
    dialog->open();
    const std::optional<int> result = co_await qCoro(dialog.data(), &QDialog::finished);
    QList<OpenPanelFile> files;
    if (!dialog || !result || *result != QDialog::Accepted) {
        co_return files;
    }
    for (const QString& path : dialog->selectedFiles()) {
        const QFileInfo info(path);
        files.append({path, info.fileName(), info.size()});
    }
    co_return files;
}

void registerOpenPanelBridge(PluginRegistrar& registrar)
{
    registrar.publish<OpenPanel>(std::make_unique<LinuxOpenPanel>());
}
