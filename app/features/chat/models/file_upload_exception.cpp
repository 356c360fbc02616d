/*
 * Stores the message key and builds the bytes that what() returns.
 */
#include "features/chat/models/file_upload_exception.h"

FileUploadException::FileUploadException(QString messageKey)
    : m_messageKey(std::move(messageKey))
    , m_what(QByteArrayLiteral("FileUploadException: ") + m_messageKey.toUtf8())
{}
