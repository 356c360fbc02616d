#pragma once

#include "core/state/provider.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

// What the signed-in session asks of the IM connection: connect after a sign-in or a restore
// (not forced), disconnect at sign-out (ending a connect attempt, unregistering offline push and
// logging out of the IM service), and take over a changed nickname or avatar. The link reports a
// connection refused because the access token is invalid or expired, which ends the session.
//
// The IM connection fills this seam; until it does, there is no IM service to reach and every
// step completes at once.
class ImSessionLink : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QCoro::Task<void> connectIm();
    virtual QCoro::Task<void> disconnectIm();
    virtual QCoro::Task<void> syncSelfProfile(QString nickName, QString faceUrl);

Q_SIGNALS:
    // The connection failed with "errorUnauthorized".
    void connectionUnauthorized();
};

extern const Provider<ImSessionLink> imSessionLinkProvider;
