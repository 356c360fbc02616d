#pragma once

#include "core/state/provider.h"

#include <QObject>

// One object for each session of the container's session scope: made on first use and destroyed
// when the session ends. What belongs to the signed-in user's session without being a holder (a
// banner, a system notification, a poll) keeps a QPointer to it or follows its `destroyed`
// signal: once it is gone, the session it belonged to has ended. Read it through the container
// at the moment it is needed; a holder that kept it would end with the session itself.
class SessionLifetime final : public QObject {
    Q_OBJECT
};

extern const Provider<SessionLifetime> sessionLifetimeProvider;
