/*
 * The what() text is built from the stored key because the argument has already been moved from.
 */
#include "features/profile/models/avatar_upload_exception.h"

AvatarUploadException::AvatarUploadException(QString messageKey)
    : m_messageKey(std::move(messageKey))
    , m_what(QByteArrayLiteral("AvatarUploadException: ") + m_messageKey.toUtf8())
{}
