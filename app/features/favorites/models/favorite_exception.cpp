/*
 * Builds the what() text once, so what() only hands out a pointer.
 */
#include "features/favorites/models/favorite_exception.h"

FavoriteException::FavoriteException(QString messageKey)
    : m_messageKey(std::move(messageKey))
    , m_what(QByteArrayLiteral("FavoriteException: ") + m_messageKey.toUtf8())
{}
