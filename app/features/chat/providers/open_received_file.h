#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

class ProviderContainer;
class QQuickItem;

namespace open_received_file {
inline const QUrl kConfirmDialog(QStringLiteral("qrc:/Varmesh/Chat/OpenReceivedFileDialog.qml"));
} // namespace open_received_file

// Hands a received file that was saved at `localPath` to its default application. A file whose
// type runs rather than shows (received_file_risk) is opened only when the user confirms in a
// dialog over `context`; without a view to ask in, it is not opened. True when the system took
// the file. May throw UrlOpenerError.
QCoro::Task<bool> openReceivedFile(QQuickItem* context, QString localPath,
                                   ProviderContainer& container);
