#include "bridges/file_dialog_answer.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QPointer>

namespace {

// Deletes the dialog on a later turn of the loop, however the wait for it ends.
struct DeleteLater {
    QPointer<QFileDialog> dialog;

    ~DeleteLater()
    {
        if (dialog) {
            dialog->deleteLater();
        }
    }
};

} // namespace

QCoro::Task<QStringList> acceptedFilesOf(QFileDialog* dialog)
{
    const DeleteLater owner{dialog};
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->open();
    const std::optional<int> result = co_await qCoro(dialog, &QDialog::finished);
    if (!owner.dialog || !result || *result != QDialog::Accepted) {
        co_return QStringList();
    }
    co_return owner.dialog->selectedFiles();
}
