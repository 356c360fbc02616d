/*
 * Appends to two lists in call order and does not look for duplicates: something added twice is
 * called twice.
 */
#include "features/im/providers/im_post_connect_services.h"

// An initializer added while a post-connect run is under way first runs after the next connection,
// because that run works on a copy.
void ImPostConnectServices::addInitializer(Initializer initializer)
{
    m_initializers.append(std::move(initializer));
}

void ImPostConnectServices::addFriendProfileSink(FriendProfileSink sink)
{
    m_friendProfileSinks.append(std::move(sink));
}
