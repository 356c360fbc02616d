/*
 * Collects followers in the order they were added, without filtering duplicates.
 */
#include "features/translation/providers/translation_language_followers.h"

void TranslationLanguageFollowers::add(Follower follower)
{
    m_followers.append(std::move(follower));
}
