#include "features/im/providers/im_post_connect_services.h"

#include "core/state/provider_container.h"

// No other area registers a service yet: a connection runs the profile sync, the friend-profile
// watcher and the push listener only.
const Provider<ImPostConnectServices>
    imPostConnectServicesProvider(QStringLiteral("imPostConnectServices"),
                                  [](Ref&) { return std::make_unique<ImPostConnectServices>(); });

void ImPostConnectServices::addInitializer(Initializer initializer)
{
    m_initializers.append(std::move(initializer));
}

void ImPostConnectServices::addFriendProfileSink(FriendProfileSink sink)
{
    m_friendProfileSinks.append(std::move(sink));
}
