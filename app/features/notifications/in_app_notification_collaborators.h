#pragma once

#include "features/notifications/in_app_notification_service.h"

class Ref;

// The collaborators the running program gives the notification service. The conversation list
// and the IM connection are not part of the program yet: until they are, no conversation counts
// as muted and there is no IM SDK to listen to. The backend's friend-request signal reloads the
// friend requests silently.
InAppNotificationCollaborators inAppNotificationCollaborators(Ref& ref);
