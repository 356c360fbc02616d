/*
 * Builds the what() text once from the stored key, which must be initialised first.
 */
#include "features/chat/models/peer_translation_preference_exception.h"

PeerTranslationPreferenceException::PeerTranslationPreferenceException(QString messageKey)
    : m_messageKey(std::move(messageKey))
    , m_what(QByteArrayLiteral("PeerTranslationPreferenceException: ") + m_messageKey.toUtf8())
{}
