/*
 * Builds the exception's UTF-8 description once, from its message key.
 */
#include "features/chat/models/group_todo_exception.h"

GroupTodoException::GroupTodoException(QString messageKey)
    : m_messageKey(std::move(messageKey))
    , m_what(QByteArrayLiteral("GroupTodoException: ") + m_messageKey.toUtf8())
{}
