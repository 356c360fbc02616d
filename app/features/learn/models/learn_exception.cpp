/*
 * Settles the exception's text at construction, so that what() can return a pointer into bytes the
 * object owns.
 */
#include "features/learn/models/learn_exception.h"

LearnException::LearnException(std::optional<QString> messageKey)
    : LearnException(std::move(messageKey), false)
{}

// m_what is built by toString(), which reads the other two members, so they must stay declared
// before it in the class.
LearnException::LearnException(std::optional<QString> messageKey, bool notFound)
    : m_messageKey(std::move(messageKey))
    , m_notFound(notFound)
    , m_what(toString().toUtf8())
{}

LearnException LearnException::notFoundFailure()
{
    return LearnException(std::nullopt, true);
}

QString LearnException::toString() const
{
    if (m_notFound) {
        return QStringLiteral("LEARN_SCENARIO_NOT_FOUND");
    }
    return m_messageKey.value_or(QStringLiteral("errorRequestFailed"));
}
