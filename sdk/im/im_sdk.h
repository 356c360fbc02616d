#pragma once

#include "im/conversation_manager.h"
#include "im/friendship_manager.h"
#include "im/group_manager.h"
#include "im/im_enums.h"
#include "im/im_result.h"
#include "im/init_options.h"
#include "im/listeners.h"
#include "im/message_manager.h"
#include "im/user_records.h"

#include <QFuture>
#include <QString>

namespace im {

// The process-wide IM SDK object. Listeners registered with its managers belong to it and
// survive logout and re-initialisation; only the connection listener is replaced by each
// initialisation.
class ImSdk {
public:
    virtual ~ImSdk() = default;

    // Opens no connection. The same id again succeeds and keeps the state.
    virtual QFuture<ImResult<bool>> initialize(qint64 appId, ConnectionListener* listener,
                                               const InitOptions& options) = 0;
    virtual void uninitialize() = 0;
    virtual LoginStatus loginStatus() const = 0;
    virtual ImResult<QString> loggedInUserId() const = 0;
    virtual QFuture<ImResult<void>> login(const QString& userId, const QString& userSig) = 0;
    virtual QFuture<ImResult<void>> logout() = 0;
    virtual QFuture<ImResult<void>> updateSelfProfile(const SelfProfileUpdate& update) = 0;

    virtual MessageManager& messageManager() = 0;
    virtual ConversationManager& conversationManager() = 0;
    virtual GroupManager& groupManager() = 0;
    virtual FriendshipManager& friendshipManager() = 0;
};

} // namespace im
