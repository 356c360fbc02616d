#pragma once

#include "core/state/provider.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

// What the signed-in session asks of the IM connection: connect after a sign-in or a restore
// (not forced), disconnect at sign-out (ending a connect attempt, unregistering offline push and
// logging out of the IM service), and take over a changed nickname or avatar. The link reports a
// connection refused because the access token is invalid or expired, which ends the session.
class ImSessionLink : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QCoro::Task<void> connectIm() = 0;
    virtual QCoro::Task<void> disconnectIm() = 0;
    virtual QCoro::Task<void> syncSelfProfile(QString nickName, QString faceUrl) = 0;

Q_SIGNALS:
    // The connection failed with "errorUnauthorized".
    void connectionUnauthorized();
};

// The IM connection's link, made where the program is composed.
extern const Provider<ImSessionLink> imSessionLinkProvider;
