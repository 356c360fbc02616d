#pragma once

#include "core/state/provider.h"

#include <QCoroTask>
#include <QString>

class FileUploadRepository;

// Stores a cropped avatar in object storage through the chat's file tickets, under the
// pseudo-conversation every signed-in user may use, and gives its public URL. It changes no
// profile. Failures are AvatarUploadException keys.
class AvatarUploadRepository final {
public:
    static inline const QString kConversationId = QStringLiteral("c2c_varmesh_profile");
    // The crop is always PNG, and it is stored as what it is.
    static inline const QString kFileName = QStringLiteral("avatar.png");

    // `publicBase` is the object storage's public base URL for addresses built from the checksum.
    AvatarUploadRepository(FileUploadRepository& files, QString publicBase);

    QCoro::Task<QString> uploadAvatar(QString localPath);

private:
    QCoro::Task<QString> upload(QString localPath, qint64 size);

    FileUploadRepository& m_files;
    QString m_publicBase;
};

extern const Provider<AvatarUploadRepository> avatarUploadRepositoryProvider;
