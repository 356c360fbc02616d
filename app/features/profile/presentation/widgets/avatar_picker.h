#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

class QQuickItem;

// The platform's image picker over `context`, then the square crop dialog titled `title`: the
// path of the cropped PNG, or none when the user cancels at any step or `context` goes.
QCoro::Task<std::optional<QString>> pickAndCropAvatarImage(QQuickItem* context, QString title);

// The crop dialog alone for the image at `path`: the cropped PNG's path, or none.
QCoro::Task<std::optional<QString>> showDesktopAvatarCropDialog(QQuickItem* context, QString path,
                                                                QString title);

namespace avatar_picker {
inline const QUrl kPickerComponent{QStringLiteral("qrc:/Varmesh/Profile/AvatarFilePicker.qml")};
inline const QUrl kCropComponent{QStringLiteral("qrc:/Varmesh/Profile/AvatarCropDialog.qml")};
} // namespace avatar_picker
