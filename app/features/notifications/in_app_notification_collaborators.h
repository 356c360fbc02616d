#pragma once

#include "features/notifications/in_app_notification_service.h"

class Ref;

// The collaborators the running program gives the notification service: the IM SDK and the
// connected user, the open chat, the router, the window service, and the conversation list,
// whose rows say which chats are muted. The backend's friend-request signal reloads the friend
// requests silently.
InAppNotificationCollaborators inAppNotificationCollaborators(Ref& ref);
