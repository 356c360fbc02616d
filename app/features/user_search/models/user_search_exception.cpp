/*
 * Builds both kinds of failure through the private constructor, which fixes the what() text for
 * the object's lifetime.
 */
#include "features/user_search/models/user_search_exception.h"

UserSearchException::UserSearchException(QString code)
    : UserSearchException(std::move(code), false)
{}

// m_what is made by toString() from the other two fields, so it must stay declared after them.
UserSearchException::UserSearchException(QString code, bool notFound)
    : m_code(std::move(code))
    , m_notFound(notFound)
    , m_what(toString().toUtf8())
{}

UserSearchException UserSearchException::notFoundFailure()
{
    return UserSearchException(QString(), true);
}

QString UserSearchException::toString() const
{
    return m_notFound ? QStringLiteral("USER_NOT_FOUND") : m_code;
}
