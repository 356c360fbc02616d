/*
 * Keeps the text a second time as UTF-8 bytes, so that the pointer what() returns lives as long as
 * the exception.
 */
#include "features/im/models/tencent_im_exception.h"

// m_what is built from m_message, which works because m_message is declared first.
TencentImException::TencentImException(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toUtf8())
{}
