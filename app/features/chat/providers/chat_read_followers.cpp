/*
 * Keeps callbacks in the order added; one added twice stays twice.
 */
#include "features/chat/providers/chat_read_followers.h"

void ChatReadFollowers::add(Follower follower)
{
    m_followers.append(std::move(follower));
}
