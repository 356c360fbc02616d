/*
 * Renders the text once, after code and message are set, so what() can return a stored pointer.
 */
#include "features/chat/models/work_group_exception.h"

WorkGroupException::WorkGroupException(int code, QString message)
    : m_code(code)
    , m_message(std::move(message))
    , m_what(toString().toUtf8())
{}

QString WorkGroupException::toString() const
{
    return QStringLiteral("WorkGroupException(%1, %2)").arg(m_code).arg(m_message);
}
