#pragma once

#include "features/notifications/in_app_notification_service.h"

class Ref;

// The collaborators the running program gives the notification service. The conversation list,
// the friend-request list and the IM connection are not part of the program yet: until they
// are, no conversation counts as muted, no message is the friend-request signal, and there is no
// IM SDK to listen to.
InAppNotificationCollaborators inAppNotificationCollaborators(Ref& ref);
